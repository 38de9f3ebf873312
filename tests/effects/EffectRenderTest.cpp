// Every effect on a real GL context: with no data at all it still runs and
// draws, its destructor gives back what it made, and with the show's archive
// each scene's picture has something in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <string>

#include "tools/still/EffectStage.h"
#include "resources/ZipFileSystem.h"
#include "tests/support/ImageMagick.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/support/TestEngine.h"

namespace {

// The show's archive in the build's data folder, or "" when it has not been built.
std::string showArchive() {
    const std::string path = std::string(DOZIVI_DATA_DIR) + "/vorsel.zip";
    std::ifstream in(path, std::ios::binary);
    return in ? path : std::string();
}

struct SceneTime {
    EffectStage::Kind kind;
    float time;
};

const SceneTime sceneTimes[] = {
    {EffectStage::torusStack, 14},  // slider crossing, flicker, streaks
    {EffectStage::segmentTower, 75}, {EffectStage::objectFan, 45},
    {EffectStage::blob, 8},          {EffectStage::flashOverlay, 21},
};

TEST(EffectRender, EveryEffectRunsWithoutAnyFile) {
    MemoryFileSystem files;  // empty: no mesh, no image
    for (const SceneTime& scene : sceneTimes) {
        SCOPED_TRACE(EffectStage::kindName(scene.kind));
        ASSERT_TRUE(runInEngine([&](Engine& engine) {
            EffectStage stage(scene.kind);
            stage.init(engine);
            for (float t = scene.time - 1; t <= scene.time + 1; t += 0.5f)
                stage.renderFrame(engine, t, 0.02f);
        }));
    }
}

TEST(EffectRender, DestructorsGiveBackTexturesAndLights) {
    MemoryFileSystem files;
    const std::vector<uint8_t> orange = makeImage("-size 8x8 xc:orange");
    ASSERT_FALSE(orange.empty());
    files.setFallback(".jpg", orange);
    const struct {
        EffectStage::Kind kind;
        int textures, lights;
    } cases[] = {
        {EffectStage::segmentTower, 0, 1},  {EffectStage::torusStack, 13, 1},
        {EffectStage::objectFan, 3, 0},     {EffectStage::blob, 1, 0},
        {EffectStage::flashOverlay, 20, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(EffectStage::kindName(c.kind));
        TestEngine engine([&](Engine& e) {
            auto& recorder = static_cast<TestEngine&>(e);
            const int texturesBefore = recorder.liveTextures();
            const int lightsBefore = recorder.liveLights();
            {
                EffectStage stage(c.kind);
                stage.init(e);
                EXPECT_EQ(int(recorder.liveTextures()) - texturesBefore, c.textures);
                EXPECT_EQ(int(recorder.liveLights()) - lightsBefore, c.lights);
            }
            EXPECT_EQ(int(recorder.liveTextures()), texturesBefore);
            EXPECT_EQ(int(recorder.liveLights()), lightsBefore);
        });
        engine.recording = false;
        ASSERT_TRUE(runEngine(engine));
    }
}

// Pixels of one frame of an effect drawn from the show's archive.
std::vector<uint32_t> renderWithShowData(EffectStage::Kind kind, float time, int width,
                                         int height) {
    std::vector<uint32_t> pixels;
    ZipFileSystem archive(showArchive());
    FileSystem* previous = currentFileSystem();
    setCurrentFileSystem(&archive);
    HarnessOptions options;
    options.width = width;
    options.height = height;
    EXPECT_TRUE(runInEngine(
        [&](Engine& engine) {
            EffectStage stage(kind);
            stage.init(engine);
            stage.renderFrame(engine, time, 1.0f / 60);
            pixels = readPixels(0, 0, width, height);
        },
        options));
    setCurrentFileSystem(previous);
    return pixels;
}

TEST(EffectRender, ScenesWithTheShowDataAreNeitherEmptyNorUniform) {
    if (showArchive().empty()) GTEST_SKIP() << "the show's vorsel.zip has not been built";
    for (const SceneTime& scene : sceneTimes) {
        if (scene.kind == EffectStage::flashOverlay) continue;
        SCOPED_TRACE(EffectStage::kindName(scene.kind));
        const std::vector<uint32_t> pixels = renderWithShowData(scene.kind, scene.time, 160, 120);
        ASSERT_EQ(pixels.size(), 160u * 120);
        int lit = 0;
        std::set<uint32_t> colours;
        for (uint32_t p : pixels) {
            if ((p & 0xFFFFFF) != 0) ++lit;
            colours.insert(p & 0xFFFFFF);
        }
        EXPECT_GT(lit, static_cast<int>(pixels.size()) / 50) << "nearly empty";
        EXPECT_GT(colours.size(), 16u) << "nearly uniform";
    }
}

TEST(EffectRender, OverlayAtTwentyOneSecondsAddsLightOverBlack) {
    if (showArchive().empty()) GTEST_SKIP() << "the show's vorsel.zip has not been built";
    const std::vector<uint32_t> pixels =
        renderWithShowData(EffectStage::flashOverlay, 21, 160, 120);
    ASSERT_FALSE(pixels.empty());
    long long brightness = 0;
    for (uint32_t p : pixels) brightness += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF);
    EXPECT_GT(brightness / static_cast<long long>(pixels.size()), 30);
}

}  // namespace
