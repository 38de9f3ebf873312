// Every effect on a real GL context, in the show's own frame (the cast's):
// with no data at all it still runs and draws, its destructor gives back what
// it made, and with the show's archive each scene's picture has something in it.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>

#include "demo/ShowCamera.h"
#include "demo/ShowCast.h"
#include "demo/Timeline.h"
#include "effects/BlobEffect.h"
#include "effects/FlashOverlayEffect.h"
#include "effects/ObjectFanEffect.h"
#include "effects/SegmentTowerEffect.h"
#include "effects/TorusStackEffect.h"
#include "resources/Image.h"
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

// A scene of the timeline at a time, or the image flashes alone (scene -1).
struct SceneTime {
    const char* name;
    int scene;
    float time;
};

const SceneTime sceneTimes[] = {
    {"torus", torusStackScene, 14},  // slider crossing, flicker, streaks
    {"tower", segmentTowerScene, 75}, {"fan", objectFanScene, 45},
    {"blob", blobScene, 8},           {"flash", -1, 21},
};

// One frame of the subject through the still mono camera, without a beat.
void drawShot(Engine& engine, ShowCast& cast, const SceneTime& subject, float time, float dt) {
    ShowCamera camera;
    ShowCast::Shot shot;
    shot.time = time;
    shot.dt = dt;
    shot.scene = subject.scene;
    shot.cameraMode = stillCamera;
    shot.flashes = subject.scene < 0;
    engine.setRenderTarget(nullptr);
    ShowCast::resetFrameState(engine);
    cast.drawFrame(engine, camera, shot);
}

// Without any file every scene draws without a GL error, and the ones built
// from generated geometry alone (the torus stack, the blob) still light the
// frame; the others lose only what their files would have given.
TEST(EffectRender, EveryEffectRunsWithoutAnyFile) {
    MemoryFileSystem files;  // empty: no mesh, no image
    const std::set<std::string> drawnFromNothing = {"torus", "blob"};
    ASSERT_TRUE(runInEngine([&](Engine& engine) {
        ShowCast cast;
        cast.create(engine);
        for (const SceneTime& subject : sceneTimes) {
            SCOPED_TRACE(subject.name);
            for (float t = subject.time - 1; t <= subject.time + 1; t += 0.5f) {
                drawShot(engine, cast, subject, t, 0.02f);
                EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR)) << "at " << t << " s";
                if (!drawnFromNothing.count(subject.name)) continue;
                const std::vector<uint32_t> pixels = readPixels(0, 0, 64, 64);
                EXPECT_GT(std::count_if(pixels.begin(), pixels.end(),
                                        [](uint32_t p) { return (p & 0xFFFFFF) != 0; }),
                          64 * 64 / 20)
                    << "at " << t << " s";
            }
        }
    }));
}

// Makes one effect of type T, lets it load, and deletes it: what it holds
// while it lives, and that it gives every texture and light back.
template <typename T>
void expectOwned(Engine& e, int textures, int lights) {
    auto& recorder = static_cast<TestEngine&>(e);
    const int texturesBefore = recorder.liveTextures();
    const int lightsBefore = recorder.liveLights();
    T* effect = new T;
    effect->init(&e);
    EXPECT_EQ(int(recorder.liveTextures()) - texturesBefore, textures);
    EXPECT_EQ(int(recorder.liveLights()) - lightsBefore, lights);
    delete effect;
    EXPECT_EQ(int(recorder.liveTextures()), texturesBefore);
    EXPECT_EQ(int(recorder.liveLights()), lightsBefore);
}

TEST(EffectRender, DestructorsGiveBackTexturesAndLights) {
    MemoryFileSystem files;
    const std::vector<uint8_t> orange = makeImage("-size 8x8 xc:orange");
    ASSERT_FALSE(orange.empty());
    files.setFallback(".jpg", orange);
    TestEngine engine([&](Engine& e) {
        {
            SCOPED_TRACE("tower");
            expectOwned<SegmentTowerEffect>(e, 0, 1);
        }
        {
            SCOPED_TRACE("torus");
            expectOwned<TorusStackEffect>(e, 13, 1);
        }
        {
            SCOPED_TRACE("fan");
            expectOwned<ObjectFanEffect>(e, 3, 0);
        }
        {
            SCOPED_TRACE("blob");
            expectOwned<BlobEffect>(e, 1, 0);
        }
        {
            SCOPED_TRACE("flash");
            expectOwned<FlashOverlayEffect>(e, 20, 0);
        }
        // The whole cast holds them all and gives them all back.
        auto& recorder = static_cast<TestEngine&>(e);
        const size_t texturesBefore = recorder.liveTextures();
        const size_t lightsBefore = recorder.liveLights();
        ShowCast cast;
        cast.create(e);
        EXPECT_EQ(recorder.liveTextures() - texturesBefore, 37u);
        EXPECT_EQ(recorder.liveLights() - lightsBefore, 2u);
        cast.destroy();
        EXPECT_EQ(recorder.liveTextures(), texturesBefore);
        EXPECT_EQ(recorder.liveLights(), lightsBefore);
    });
    engine.recording = false;
    ASSERT_TRUE(runEngine(engine));
}

// Pixels of one frame of a subject drawn from the show's archive.
std::vector<uint32_t> renderWithShowData(const SceneTime& subject, int width, int height) {
    std::vector<uint32_t> pixels;
    ZipFileSystem archive(showArchive());
    FileSystem* previous = currentFileSystem();
    setCurrentFileSystem(&archive);
    HarnessOptions options;
    options.width = width;
    options.height = height;
    EXPECT_TRUE(runInEngine(
        [&](Engine& engine) {
            // The image budget and the random numbers as a fresh process has
            // them, whatever ran before: the cast's pictures count against
            // the one, the overlay picks its images with the other.
            resetImageBudget();
            std::srand(1);
            ShowCast cast;
            cast.create(engine);
            drawShot(engine, cast, subject, subject.time, 1.0f / timeline::beatFrameRate);
            pixels = readPixels(0, 0, width, height);
        },
        options));
    setCurrentFileSystem(previous);
    return pixels;
}

TEST(EffectRender, ScenesWithTheShowDataAreNeitherEmptyNorUniform) {
    if (showArchive().empty()) GTEST_SKIP() << "the show's vorsel.zip has not been built";
    for (const SceneTime& subject : sceneTimes) {
        if (subject.scene < 0) continue;
        SCOPED_TRACE(subject.name);
        const std::vector<uint32_t> pixels = renderWithShowData(subject, 160, 120);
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
    const std::vector<uint32_t> pixels = renderWithShowData(sceneTimes[4], 160, 120);
    ASSERT_FALSE(pixels.empty());
    long long brightness = 0;
    for (uint32_t p : pixels) brightness += (p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF);
    EXPECT_GT(brightness / static_cast<long long>(pixels.size()), 30);
}

// The fan with the nearer set drawn first draws what it draws cell by cell,
// pixel for pixel: over a swing of the two sets late in the scene, where they
// are apart (drawn one set after the other) and where they pass through each
// other (drawn cell by cell), and with the text flash and the ribbons.
TEST(EffectRender, FanNearerSetFirstDrawsWhatCellByCellDraws) {
    if (showArchive().empty()) GTEST_SKIP() << "the show's vorsel.zip has not been built";
    ZipFileSystem archive(showArchive());
    FileSystem* previous = currentFileSystem();
    setCurrentFileSystem(&archive);
    HarnessOptions options;
    options.width = 320;
    options.height = 240;
    EXPECT_TRUE(runInEngine(
        [&](Engine& engine) {
            resetImageBudget();
            std::srand(1);
            ShowCast cast;
            cast.create(engine);
            auto* fan = dynamic_cast<ObjectFanEffect*>(cast.sceneEffect(objectFanScene));
            ASSERT_TRUE(fan && fan->outerMesh && fan->innerMesh);
            const ShowCast::State start = cast.saveState();
            const SceneTime subject = {"fan", objectFanScene, 0};
            int apart = 0, together = 0;
            for (float time : {29.6f, 40.0f, 45.0f, 49.0f, 51.13f, 55.0f, 59.51f, 60.0f, 66.0f}) {
                const ObjectFanEffect::Pose pose = ObjectFanEffect::pose(time);
                if (pose.showInner && pose.showOuter)
                    ++(ObjectFanEffect::setsApart(*fan->outerMesh, *fan->innerMesh, pose)
                           ? apart
                           : together);
                std::vector<uint32_t> pixels[2];
                for (bool nearerSetFirst : {false, true}) {
                    cast.restoreState(start);
                    std::srand(2);
                    fan->nearerSetFirst = nearerSetFirst;
                    drawShot(engine, cast, subject, time, 1.0f / timeline::beatFrameRate);
                    pixels[nearerSetFirst] = readPixels(0, 0, 320, 240);
                }
                const long lit = std::count_if(pixels[0].begin(), pixels[0].end(),
                                               [](uint32_t p) { return (p & 0xFFFFFF) != 0; });
                EXPECT_GT(lit, 320 * 240 / 20) << "nearly empty at " << time << " s";
                long differing = 0;
                for (size_t i = 0; i < pixels[0].size(); ++i)
                    differing += (pixels[0][i] & 0xFFFFFF) != (pixels[1][i] & 0xFFFFFF);
                EXPECT_EQ(differing, 0) << "pixels differing at " << time << " s";
            }
            EXPECT_GE(apart, 3);
            EXPECT_GE(together, 1);
        },
        options));
    setCurrentFileSystem(previous);
}

}  // namespace
