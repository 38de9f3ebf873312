// Off-screen runs: frames larger than the virtual screen (1280x1024) are
// drawn and read back whole, render targets copy from the off-screen frame,
// and a size above the driver's limit stops run with one line.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/EngineConstants.h"
#include "engine/Texture.h"
#include "tests/support/EngineHarness.h"

namespace {

TEST(Offscreen, DrawsAndReadsAFrameLargerThanTheScreen) {
    HarnessEngine engine([](Engine& e) {
        EXPECT_EQ(e.getWidth(), 1600);
        EXPECT_EQ(e.getHeight(), 1200);
        // A green target, copied from the off-screen frame, then drawn into
        // its far corner over blue.
        Texture* target = e.createTexture(true, nullptr, 64, 64);
        e.setRenderTarget(target);
        e.setClearColor(0xFF00FF00);
        e.clear(ClearFlag::colour);
        e.setRenderTarget(nullptr);
        e.setClearColor(0xFF0000FF);
        e.clear(ClearFlag::colour | ClearFlag::depth);
        e.setRenderState(RenderState::depth, RenderState::depthOff);
        target->drawRect(1500, 1100, 1600, 1200, 0, 0, 1, 1);

        const std::vector<uint32_t> frame = e.readPixels(0, 0, 1600, 1200);
        ASSERT_EQ(frame.size(), 1600u * 1200u);
        EXPECT_EQ(frame[0] & 0xFFFFFFu, 0x0000FFu);
        EXPECT_EQ(frame[1150 * 1600 + 1550] & 0xFFFFFFu, 0x00FF00u);
        EXPECT_EQ(frame[1199 * 1600 + 1599] & 0xFFFFFFu, 0x00FF00u);
        EXPECT_EQ(frame[1099 * 1600 + 1550] & 0xFFFFFFu, 0x0000FFu);
        // Depth and stencil are there too.
        EXPECT_FLOAT_EQ(readDepth(1590, 1190), 1.0f);
        EXPECT_EQ(readStencil(10, 10), 0);
    });
    engine.setOffscreen(true);
    HarnessOptions options;
    options.width = 1600;
    options.height = 1200;
    EXPECT_TRUE(runEngine(engine, options));
}

TEST(Offscreen, ASizeAboveTheDriversLimitStopsRunWithOneLine) {
    HarnessEngine engine([](Engine&) { ADD_FAILURE() << "the body ran"; });
    engine.setOffscreen(true);
    HarnessOptions options;
    options.width = 40000;
    options.height = 64;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(runEngine(engine, options));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(engine.failed());
    EXPECT_EQ(said.rfind("Off-screen frame 40000x64 failed: ", 0), 0u) << said;
}

}  // namespace
