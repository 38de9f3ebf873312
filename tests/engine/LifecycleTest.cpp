// Engine lifecycle: the order of the hooks, quit, frame timing and the
// frame-rate window, object ownership with releaseAll, device information,
// failed start-ups and the current-engine pointer.
#include <GL/glew.h>
#include <SDL/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/EngineConstants.h"
#include "engine/IndexBuffer.h"
#include "engine/Light.h"
#include "engine/Texture.h"
#include "engine/VertexBuffer.h"
#include "tests/support/EngineHarness.h"

namespace {

// Exposes the members these tests look at.
class OpenEngine : public HarnessEngine {
public:
    using HarnessEngine::HarnessEngine;
    uint32_t ticksOfLastFrame() const { return lastTicks; }
    void setTicksOfLastFrame(uint32_t ticks) { lastTicks = ticks; }
    size_t vertexBufferSlots() const { return vertexBuffers.size(); }
    size_t indexBufferSlots() const { return indexBuffers.size(); }
    size_t textureSlots() const { return textures.size(); }
    size_t lightSlots() const { return lights.size(); }
    VertexBuffer* vertexBufferAt(size_t i) const { return vertexBuffers[i]; }
    Light* lightAt(size_t i) const { return lights[i]; }
};

// Records the hooks and presents in the order they happen.
class HookRecorder : public Engine {
public:
    std::vector<std::string> events;
    bool quitInInit = false;
    int quitInUpdate = 1;  // the update (counted from 1) that asks to quit

    void onInit() override {
        events.push_back("init");
        if (quitInInit) quit();
    }
    void onUpdate(float) override {
        events.push_back("update");
        if (++updates == quitInUpdate) quit();
    }
    void onAction(int) override { events.push_back("action"); }
    void swapBuffers() override {
        events.push_back("swap");
        Engine::swapBuffers();
    }
    void onExit() override { events.push_back("exit"); }

private:
    int updates = 0;
};

using Events = std::vector<std::string>;

}  // namespace

TEST(Lifecycle, QuitFromInitIsDroppedAndQuitFromUpdateStillPresents) {
    HookRecorder engine;
    engine.quitInInit = true;
    engine.quitInUpdate = 2;
    engine.run(64, 64, false, "test", false, true);
    ASSERT_FALSE(engine.failed());
    EXPECT_EQ(engine.events, (Events{"init", "update", "swap", "update", "swap", "exit"}));
}

TEST(Lifecycle, FirstFrameHasNoElapsedTimeAndTicksMayWrap) {
    std::vector<float> dts;
    std::vector<uint32_t> ticks;
    OpenEngine engine([&](Engine& e, int frame, float dt) {
        auto& self = static_cast<OpenEngine&>(e);
        dts.push_back(dt);
        ticks.push_back(self.ticksOfLastFrame());
        if (frame == 0) SDL_Delay(5);
        if (frame == 1) {
            // The next frame sees a previous tick count 256 ms before the wrap.
            self.setTicksOfLastFrame(0xFFFFFF00u);
        }
        return frame < 2;
    });
    ASSERT_TRUE(runEngine(engine));
    ASSERT_EQ(dts.size(), 3u);
    EXPECT_EQ(dts[0], 0.0f);
    EXPECT_GE(ticks[1] - ticks[0], 5u);
    EXPECT_FLOAT_EQ(dts[1], static_cast<float>(ticks[1] - ticks[0]) * 0.001f);
    EXPECT_FLOAT_EQ(dts[2], static_cast<float>(ticks[2] + 256u) * 0.001f);
    EXPECT_GT(dts[2], 0.256f);
    EXPECT_LT(dts[2], 60.0f);
}

// The count starts again at each reading: the second one holds only the
// frames after the first. A reading shows where the count changes, so the
// frames after the first reading are made far slower (60 ms against 2 ms)
// than the ones before it.
TEST(Lifecycle, FrameRateCountsTheFramesOfEachSecond) {
    std::vector<int> readingFrames, readings;
    uint32_t ticksAtFirstReading = 0;
    ASSERT_TRUE(runFrames([&](Engine& engine, int frame, float) {
        SDL_Delay(readings.empty() ? 2 : 60);
        const int fps = engine.getFps();
        if (fps != (readings.empty() ? 0 : readings.back())) {
            readingFrames.push_back(frame);
            readings.push_back(fps);
            if (readings.size() == 1) ticksAtFirstReading = SDL_GetTicks();
        }
        return readings.size() < 2 && frame < 2000;
    }));
    // The first reading comes on the first frame more than a second after
    // start and counts that frame too; the second on the first frame more than
    // a second after that, counting the frames since.
    ASSERT_EQ(readings.size(), 2u) << "the count changed no more than once in 2000 frames";
    EXPECT_EQ(readings[0], readingFrames[0] + 1);
    EXPECT_GT(ticksAtFirstReading, 1000u);
    EXPECT_EQ(readings[1], readingFrames[1] - readingFrames[0]);
}

TEST(Lifecycle, ReleaseAllDestroysWhatIsStillListedOnce) {
    Light* releasedTwice = nullptr;
    VertexBuffer* unlisted = nullptr;
    OpenEngine engine([&](Engine& e) {
        auto& self = static_cast<OpenEngine&>(e);
        VertexBuffer* first = self.createVertexBuffer(false, 3);
        unlisted = self.createVertexBuffer(true, 3);
        self.createIndexBuffer(false, 3);
        self.createIndexBuffer(true, 3);
        self.createTexture(false, nullptr, 4, 4);
        releasedTwice = self.createLight();
        self.createLight();

        // A user may destroy an object early: its entry becomes a hole.
        delete first;
        EXPECT_EQ(self.vertexBufferSlots(), 2u);
        EXPECT_EQ(self.vertexBufferAt(0), nullptr);
        EXPECT_EQ(self.vertexBufferAt(1), unlisted);

        // Releasing twice, or releasing what the engine never made, changes nothing more.
        self.releaseVertexBuffer(unlisted);
        self.releaseVertexBuffer(unlisted);
        self.releaseLight(releasedTwice);
        self.releaseLight(releasedTwice);
        EXPECT_EQ(self.lightAt(0), nullptr);
        {
            Light foreign(5);
            self.releaseLight(&foreign);
        }  // its destructor releases it once more
        EXPECT_NE(self.lightAt(1), nullptr);
        EXPECT_EQ(self.lightSlots(), 2u);

        self.releaseAll();
        EXPECT_EQ(self.vertexBufferSlots(), 0u);
        EXPECT_EQ(self.indexBufferSlots(), 0u);
        EXPECT_EQ(self.textureSlots(), 0u);
        EXPECT_EQ(self.lightSlots(), 0u);
        self.releaseAll();  // nothing left to do

        // Objects made after a releaseAll are owned again.
        self.createLight();
        EXPECT_EQ(self.lightSlots(), 1u);
    });
    ASSERT_TRUE(runEngine(engine));
    // run's own releaseAll destroyed the last light; the unlisted objects are
    // ours (AddressSanitizer reports any double destruction).
    delete unlisted;
    delete releasedTwice;
}

TEST(Lifecycle, DeviceInfoBeforeRunStartsAndStopsSdlItself) {
    OpenEngine engine([](Engine& e) {
        EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
        DeviceInfo during;
        e.getDeviceInfo(during);
        EXPECT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);  // left running
        EXPECT_EQ(during.api, "OpenGL");
        EXPECT_FALSE(during.renderer.empty());
        // The extended path works after the earlier temporary context.
        EXPECT_TRUE(e.getExtendedFeatures());
        VertexBuffer* buffer = e.createVertexBuffer(false, 1);
        EXPECT_FALSE(buffer->isSystemMemory());
    });
    ASSERT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    DeviceInfo before;
    engine.getDeviceInfo(before);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    EXPECT_EQ(before.api, "OpenGL");
    EXPECT_FALSE(before.vendor.empty());
    EXPECT_FALSE(before.renderer.empty());
    EXPECT_FALSE(before.version.empty());
    EXPECT_NE(before.extensions.find("GL_ARB_vertex_buffer_object"), std::string::npos);
    EXPECT_TRUE(before.extendedFeatures);
    for (const DisplayMode& mode : before.fullscreenModes) {
        EXPECT_GT(mode.width, 0);
        EXPECT_GT(mode.height, 0);
    }
    ASSERT_TRUE(runEngine(engine));
}

TEST(Lifecycle, StartWithoutDisplayFailsInOrder) {
    const char* display = std::getenv("DISPLAY");
    std::string saved = display ? display : "";
    setenv("DISPLAY", ":4093", 1);  // no server there

    HookRecorder engine;
    testing::internal::CaptureStderr();
    engine.run(64, 64, false, "test", false, true);
    std::string errors = testing::internal::GetCapturedStderr();
    if (display)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");

    EXPECT_TRUE(engine.failed());
    EXPECT_TRUE(engine.events.empty());  // no hook ran
    EXPECT_EQ(errors.rfind("Video initialization failed: ", 0), 0u) << errors;
    EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
}

TEST(Lifecycle, ExampleProgramExitsNonZeroWithoutDisplay) {
    const std::string program = DOZIVI_BINARY_DIR "/examples/spinning-shape";
    int failed = std::system(("env -u DISPLAY " + program + " 2>/dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(failed));
    EXPECT_EQ(WEXITSTATUS(failed), 1);
    int played = std::system((program + " --seconds 0.3 >/dev/null").c_str());
    ASSERT_TRUE(WIFEXITED(played));
    EXPECT_EQ(WEXITSTATUS(played), 0);
}

TEST(Lifecycle, TheConstructorMakesTheCurrentEngine) {
    EXPECT_EQ(currentEngine(), nullptr);
    {
        Engine first;
        EXPECT_EQ(currentEngine(), &first);
        EXPECT_EQ(first.getRenderState(0), 41);  // no stack before run
    }
    EXPECT_EQ(currentEngine(), nullptr);
    // Objects whose engine is gone stay usable on their own.
    VertexBuffer buffer(false, 2);
    EXPECT_TRUE(buffer.isSystemMemory());
}

// Each frame starts on the window with stage 0: a render target left current
// at the end of a frame is dropped without a copy.
TEST(Lifecycle, FramesStartWithoutRenderTargetOnStageZero) {
    Texture* target = nullptr;
    ASSERT_TRUE(runFrames([&](Engine& engine, int frame, float) {
        if (frame == 0) {
            target = engine.createTexture(true, nullptr, 16, 16);
            engine.setRenderTarget(target);
            engine.setClearColor(0xFFFF0000u);
            engine.clear(ClearFlag::colour);
            engine.setTextureStage(1);
            return true;
        }
        EXPECT_EQ(engine.getTextureStage(), 0);
        GLint active = 0, viewport[4] = {};
        glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
        glGetIntegerv(GL_VIEWPORT, viewport);
        EXPECT_EQ(active, GL_TEXTURE0_ARB);
        EXPECT_EQ(viewport[2], 64);
        EXPECT_EQ(viewport[3], 64);
        std::vector<uint32_t> level(16 * 16, 0xDEADBEEFu);
        glBindTexture(GL_TEXTURE_2D, target->getGlName());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, level.data());
        EXPECT_EQ(level[0], 0u);
        EXPECT_EQ(level[255], 0u);
        return false;
    }));
}
