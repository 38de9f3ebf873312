// Torus stack: rider path times, the slider's and flash's windows, falling
// streaks, and the glaxo materials keyed to transparent black.
#include <gtest/gtest.h>

#include <vector>

#include "effects/TorusStackEffect.h"
#include "engine/Texture.h"
#include "geometry/Material.h"
#include "geometry/Mesh.h"
#include "tests/support/ImageMagick.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/TestEngine.h"
#include "tools/meshes/CmshWriter.h"

namespace {

TEST(TorusStack, RiderPassesWrapTheirPathTimes) {
    float times[TorusStackEffect::riderPasses];
    TorusStackEffect::riderTimes(12, times);
    const float expected[] = {12, 16.14f, 20.28f, 24.42f, 3.56f, 7.7f};
    for (int i = 0; i < TorusStackEffect::riderPasses; ++i)
        EXPECT_NEAR(times[i], expected[i], 1e-4) << "pass " << i;

    // Any time maps into the paths' 25 seconds.
    TorusStackEffect::riderTimes(23.9f, times);
    for (float h : times) {
        EXPECT_GT(h, 0);
        EXPECT_LE(h, 25);
    }
}

TEST(TorusStack, SliderAndFlashWindowsAreOpen) {
    const struct {
        float time;
        bool slider, flash;
    } cases[] = {
        {13.676f, false, false}, {13.7f, true, false},    {15.39f, true, false},
        {15.4f, false, false},   {17.136f, false, false}, {17.2f, false, true},
        {18.13f, false, true},   {18.136f, false, false}, {20, false, false},
    };
    TorusStackEffect::Rect rect;
    for (const auto& c : cases) {
        EXPECT_EQ(TorusStackEffect::sliderRect(c.time, 1000, 100, rect), c.slider) << c.time;
        EXPECT_EQ(TorusStackEffect::flashRect(c.time, 1000, 100, rect), c.flash) << c.time;
    }
}

TEST(TorusStack, SliderAndFlashRectangles) {
    TorusStackEffect::Rect rect;
    // Half a second in the slider is centred at W * 0.42 with half-width 0.3 W.
    ASSERT_TRUE(TorusStackEffect::sliderRect(14.176f, 1000, 100, rect));
    EXPECT_NEAR(rect.left, 120, 1);
    EXPECT_NEAR(rect.right, 720, 1);
    EXPECT_EQ(rect.top, 79);
    EXPECT_EQ(rect.bottom, 92);

    // Half way through the flash covers the central four fifths exactly.
    ASSERT_TRUE(TorusStackEffect::flashRect(17.636f, 1000, 100, rect));
    EXPECT_NEAR(rect.left, 100, 1);
    EXPECT_NEAR(rect.top, 0, 1);
    EXPECT_NEAR(rect.right, 900, 1);
    EXPECT_NEAR(rect.bottom, 100, 1);

    // Near its ends it reaches out about eight window widths.
    ASSERT_TRUE(TorusStackEffect::flashRect(17.137f, 1000, 100, rect));
    EXPECT_NEAR(rect.left, 100 - 8000, 100);
}

TEST(TorusStack, StreaksFallBySpeedTimesDt) {
    MemoryFileSystem files;
    ASSERT_TRUE(runInEngine([&](Engine& engine) {
        auto* torus = new TorusStackEffect;
        torus->init(&engine);
        std::vector<float> before;
        for (int i = 0; i < TorusStackEffect::streakCount; ++i) {
            const Streak& s = torus->streaks[i];
            const float y = torus->state().streakY[i];
            EXPECT_GE(s.x, -100);
            EXPECT_LT(s.x, 100);
            EXPECT_EQ(y, s.top);
            EXPECT_GE(y, 0);
            EXPECT_LT(y, 50);
            EXPECT_GE(s.speed, 20);
            EXPECT_LE(s.speed, 39.34f);
            before.push_back(y);
        }
        torus->time = 12;
        torus->dt = 0.25f;
        torus->update();
        torus->update();
        for (int i = 0; i < TorusStackEffect::streakCount; ++i) {
            const Streak& s = torus->streaks[i];
            EXPECT_NEAR(torus->state().streakY[i], before[i] - 2 * 0.25f * s.speed, 1e-4)
                << "streak " << i;
        }
        delete torus;
    }));
}

TEST(TorusStack, DrawShowsSliderAndFlashOnlyInTheirWindows) {
    MemoryFileSystem files;
    const std::vector<uint8_t> grey = makeImage("-size 8x8 xc:gray50");
    ASSERT_FALSE(grey.empty()) << "ImageMagick's convert is needed";
    files.setFallback(".jpg", grey);
    TestEngine engine([&](Engine& e) {
        auto& recorder = static_cast<TestEngine&>(e);
        auto* torus = new TorusStackEffect;
        torus->init(&e);
        // Two flicker rectangles and 256 streaks of two triangles each, then
        // two triangles per slider or flash rectangle. Where the engine sums
        // the two flicker layers in its texture units, they pass no triangle
        // through the drawing slots.
        const int flicker = e.layerUnits() >= 2 ? 4 : 0;
        const struct {
            float time;
            int triangles;
        } cases[] = {{12, 516}, {13.676f, 516}, {14, 518}, {17.5f, 518}, {18.136f, 516}};
        for (const auto& c : cases) {
            recorder.clearRecord();
            torus->time = c.time;
            torus->update();
            torus->draw();
            EXPECT_EQ(static_cast<int>(recorder.triangles.size()), c.triangles - flicker) << c.time;
        }
        delete torus;
    });
    ASSERT_TRUE(runEngine(engine));
}

// A glaxo mesh whose first material has a texture with a black and a white
// half and whose second has none: keying must touch only the first.
std::vector<uint8_t> twoMaterialMesh() {
    CmshWriter writer;
    writer.addVertex(0, 0, 0, 0, 0, 1, 0xFFFFFFFFu, 0, 0);
    writer.addVertex(1, 0, 0, 0, 0, 1, 0xFFFFFFFFu, 1, 0);
    writer.addVertex(0, 1, 0, 0, 0, 1, 0xFFFFFFFFu, 0, 1);
    writer.addTriangle(0, 1, 2);
    writer.addTriangle(0, 2, 1);
    writer.addMaterial(0, 1, 0, 3, "key.png");
    writer.addMaterial(1, 1, 0, 3);
    return writer.bytes();
}

TEST(TorusStack, GlaxoKeysBlackAndSkipsMaterialsWithoutTexture) {
    MemoryFileSystem files;
    files.add("glaxo.cmsh", twoMaterialMesh());
    files.add("key.png", makeImage("-size 4x4 xc:black -fill white -draw \"rectangle 2,0 3,3\""));
    ASSERT_TRUE(runInEngine([&](Engine& engine) {
        auto* torus = new TorusStackEffect;
        torus->init(&engine);
        ASSERT_NE(torus->unusedMesh, nullptr);
        ASSERT_EQ(torus->unusedMesh->materialCount(), 2);
        EXPECT_EQ(torus->unusedMesh->materialAt(1)->textures[0], nullptr);
        Texture* keyed = torus->unusedMesh->materialAt(0)->textures[0];
        ASSERT_NE(keyed, nullptr);
        const uint32_t* pixels = keyed->lock();
        int black = 0, white = 0;
        for (int i = 0; i < keyed->getTextureWidth() * keyed->getTextureHeight(); ++i) {
            if (pixels[i] == 0) ++black;
            if (pixels[i] == 0xFFFFFFFFu) ++white;
        }
        keyed->unlock();
        EXPECT_EQ(black, 8);
        EXPECT_EQ(white, 8);
        delete torus;
    }));
}

}  // namespace
