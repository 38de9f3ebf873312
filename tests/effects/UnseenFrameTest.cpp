// Frames nobody sees, passed with skipFrame, against the same frames drawn:
// from the same start, drawing every frame of a stretch or skipping all but
// its last gives the same last picture and leaves the C library's random
// numbers at the same place. The stretches are where each effect's state
// moves: the streaks and the film flicker, the ribbons and their random
// greys, the overlay's picks; in mono and in stereo (two draws a frame).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "effects/BlobEffect.h"
#include "effects/FlashOverlayEffect.h"
#include "effects/ObjectFanEffect.h"
#include "effects/SegmentTowerEffect.h"
#include "effects/TorusStackEffect.h"
#include "engine/EngineConstants.h"
#include "math/Matrix.h"
#include "resources/Image.h"
#include "resources/ZipFileSystem.h"
#include "tests/support/EngineHarness.h"

namespace {

std::string showArchive() {
    const std::string path = std::string(DOZIVI_DATA_DIR) + "/vorsel.zip";
    std::ifstream in(path, std::ios::binary);
    return in ? path : std::string();
}

constexpr int width = 160;
constexpr int height = 120;
constexpr float step = 1.0f / 60;

// One drawn frame: cleared, looking down +z from the origin, the effect
// pushed `depth` units away, updated once and drawn `draws` times.
void drawFrame(Engine& engine, Effect& effect, int draws, float depth) {
    engine.setColorMask(true, true, true, true);
    engine.setClearColor(0);
    engine.setRenderState(RenderState::depth, RenderState::depthLess);
    engine.clear(ClearFlag::colour | ClearFlag::depth);
    effect.update();
    for (int i = 0; i < draws; ++i) {
        engine.setMatrixMode(MatrixMode::projection);
        Matrix projection;
        projection.setPerspective(0.1f, 1000, 45, static_cast<float>(width) / height);
        engine.loadMatrix(projection);
        engine.setMatrixMode(MatrixMode::modelView);
        engine.loadMatrix(lookAt(0, 0, 0, 0, 0, 400, 0, 1, 0));
        engine.translate(0, 0, depth);
        effect.draw();
    }
}

struct Played {
    std::vector<uint32_t> pixels;  // the stretch's last frame
    int nextRandom;                // the generator's next number after it
};

// The frames from `from` to `to` (float steps, as the show adds them), every
// one drawn or all but the last skipped.
Played play(Engine& engine, Effect& effect, float from, float to, int draws, float depth,
            bool skip) {
    std::srand(77);
    // The device state a frame leaves for the next is no effect state: the
    // torus stack, for one, leaves the global ambient light black for its
    // next frame. Both runs start their stretch with it so; how the show
    // brings the device along is the show's (Demo::reachFrame).
    engine.setAmbientLight(0, 0, 0);
    effect.restart();
    for (float time = from; time < to; time += step) {
        effect.time = time;
        effect.dt = step;
        if (skip && time + step < to)
            effect.skipFrame(draws);
        else
            drawFrame(engine, effect, draws, depth);
    }
    return {readPixels(0, 0, width, height), std::rand()};
}

struct Stretch {
    const char* name;
    void (*check)(Engine& engine, const Stretch& stretch);
    float from, to;
    int draws;
    float depth;
};

template <typename T>
void check(Engine& engine, const Stretch& stretch) {
    // The budget counts every picture a process loads; each stretch loads its
    // effect's afresh.
    resetImageBudget();
    const auto effect = std::make_unique<T>();  // the blob is too large for the stack
    effect->init(&engine);
    auto run = [&](bool skip) {
        return play(engine, *effect, stretch.from, stretch.to, stretch.draws, stretch.depth, skip);
    };
    // Skipped first: its last frame follows no drawing at all.
    const Played skipped = run(true);
    const Played drawn = run(false);
    const Played again = run(true);
    EXPECT_EQ(skipped.nextRandom, drawn.nextRandom);
    EXPECT_TRUE(skipped.pixels == drawn.pixels) << "the last frames differ";
    EXPECT_TRUE(again.pixels == skipped.pixels && again.nextRandom == drawn.nextRandom)
        << "restart leaves the state init left";
    int lit = 0;
    for (uint32_t p : drawn.pixels) lit += (p & 0xFFFFFF) != 0;
    EXPECT_GT(lit, width * height / 100) << "the frame shows the effect";
}

TEST(UnseenFrames, SkippingAllButTheLastDrawsTheSameLastFrame) {
    const std::string archivePath = showArchive();
    if (archivePath.empty()) GTEST_SKIP() << "the show's vorsel.zip has not been built";
    const Stretch stretches[] = {
        {"torus stack, mono", check<TorusStackEffect>, 12.9f, 14.2f, 1, 201},
        {"torus stack, stereo", check<TorusStackEffect>, 16.9f, 17.5f, 2, 201},
        {"object fan, mono", check<ObjectFanEffect>, 37.3f, 38.4f, 1, 0},
        {"object fan, stereo", check<ObjectFanEffect>, 37.5f, 38.0f, 2, 0},
        {"flash overlay, 20.5 s", check<FlashOverlayEffect>, 20.3f, 21.2f, 1, 0},
        {"flash overlay, 83 s", check<FlashOverlayEffect>, 83.0f, 84.0f, 2, 0},
        {"blob", check<BlobEffect>, 8.0f, 8.3f, 1, 0},
        {"segment tower", check<SegmentTowerEffect>, 75.0f, 75.3f, 2, 0},
    };
    ZipFileSystem archive(archivePath);
    FileSystem* previous = currentFileSystem();
    setCurrentFileSystem(&archive);
    HarnessOptions options;
    options.width = width;
    options.height = height;
    for (const Stretch& stretch : stretches) {
        SCOPED_TRACE(stretch.name);
        ASSERT_TRUE(runInEngine([&](Engine& engine) { stretch.check(engine, stretch); }, options));
    }
    setCurrentFileSystem(previous);
    resetImageBudget();  // for the tests after this one
}

}  // namespace
