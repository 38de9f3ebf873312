// The show and the still renderer draw a scene through the same cast: the
// first frame of the stepped show, opening with a scene, is pixel for pixel
// the cast's frame of that scene through the configured camera. (A show
// started later has the history of every frame before: see ReachTest.)
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "clock/SteppedClock.h"
#include "demo/Demo.h"
#include "demo/ShowCamera.h"
#include "demo/ShowCast.h"
#include "demo/Timeline.h"
#include "resources/FileSystem.h"
#include "resources/ZipFileSystem.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr int width = 320;
constexpr int height = 240;
const std::string dataDir = DOZIVI_DATA_DIR;

// The show's first frame, read back before it is presented.
class FirstFrame : public Demo {
public:
    void onUpdate(float dt) override {
        Demo::onUpdate(dt);
        pixels = readPixels(0, 0, getWidth(), getHeight());
        quit();
    }
    std::vector<uint32_t> pixels;
};

// Runs the show from 0 s in a folder of its own with the built archive and
// music, opening with `scene` through camera 1 (the built configuration's).
std::vector<uint32_t> showOpeningWith(int scene) {
    TemporaryFolder folder;
    for (const char* name : {"vorsel.zip", "tulvo3.mp3"})
        fs::create_symlink(dataDir + "/" + name, folder.file(name));
    folder.write("demo.xml", "<demo><init><screen x=\"" + std::to_string(width) + "\" y=\"" +
                                 std::to_string(height) +
                                 "\" fullscreen=\"false\" vsync=\"false\"/></init>"
                                 "<stuff start=\"0\"><effect num=\"" +
                                 std::to_string(scene) + "\" cam=\"1\"/></stuff></demo>");
    const fs::path previous = fs::current_path();
    fs::current_path(folder.path());
    std::vector<uint32_t> pixels;
    {
        std::srand(1);  // the state a fresh process starts from
        FirstFrame show;
        if (show.isConfigured()) {
            show.setClock(std::make_unique<SteppedClock>(timeline::beatFrameRate));
            show.run(width, height, false, "show cast test", false, true);
            pixels = show.pixels;
        }
    }
    fs::current_path(previous);
    return pixels;
}

// The cast's frame of `scene` at `time` with the image flashes, as a first
// frame draws it: no time elapsed, no beat yet.
std::vector<uint32_t> castFrameAt(int scene, float time, int configuredCamera) {
    std::vector<uint32_t> pixels;
    ZipFileSystem archive(dataDir + "/vorsel.zip");
    HarnessEngine engine([&](Engine& e) {
        // The effects go before the engine releases what they made.
        ShowCast cast;
        std::srand(1);
        setCurrentFileSystem(&archive);
        cast.create(e);
        setCurrentFileSystem(nullptr);
        ShowCamera camera;
        ShowCast::Shot shot;
        shot.time = time;
        shot.scene = scene;
        shot.cameraMode = timeline::cameraModeAt(time, configuredCamera);
        shot.flashes = true;
        e.setRenderTarget(nullptr);
        ShowCast::resetFrameState(e);
        cast.drawFrame(e, camera, shot);
        pixels = readPixels(0, 0, width, height);
    });
    HarnessOptions options;
    options.width = width;
    options.height = height;
    EXPECT_TRUE(runEngine(engine, options));
    return pixels;
}

// Making the cast again, as development mode does for a changed archive,
// takes nothing more from the engine: destroying it releases what its meshes
// left listed as well as what the effects destroy themselves.
TEST(ShowCast, MadeAgainItLeavesTheEngineNoMoreObjects) {
    ZipFileSystem archive(dataDir + "/vorsel.zip");
    ASSERT_TRUE(runInEngine([&](Engine& engine) {
        setCurrentFileSystem(&archive);
        const size_t before = engine.listedObjects();
        for (int round = 0; round < 3; ++round) {
            ShowCast cast;
            cast.create(engine);
            EXPECT_GT(engine.listedObjects(), before + 50) << round;
            cast.destroy();
            EXPECT_EQ(engine.listedObjects(), before) << round;
        }
        setCurrentFileSystem(nullptr);
    }));
}

// The stepped show's whole window (bars and all) in its first frame at or
// after `at`, played from `start` at 30 frames a second in a window of the
// given size.
class FrameAt : public Demo {
public:
    explicit FrameAt(float at) : at(at) {}
    void onUpdate(float dt) override {
        Demo::onUpdate(dt);
        if (demoTime() < at - 1e-4f) return;
        pixels = readPixels(0, 0, getWindowWidth(), getWindowHeight());
        quit();
    }
    float at;
    std::vector<uint32_t> pixels;
};

std::vector<uint32_t> steppedFrameAt(int frameWidth, int frameHeight, const std::string& start,
                                     float at) {
    TemporaryFolder folder;
    for (const char* name : {"vorsel.zip", "tulvo3.mp3"})
        fs::create_symlink(dataDir + "/" + name, folder.file(name));
    folder.write("demo.xml",
                 "<demo><init><screen x=\"1\" y=\"1\" fullscreen=\"false\" "
                 "vsync=\"false\"/></init><stuff start=\"" +
                     start + "\"><effect num=\"3\" cam=\"1\"/></stuff></demo>");
    const fs::path previous = fs::current_path();
    fs::current_path(folder.path());
    std::vector<uint32_t> pixels;
    {
        std::srand(1);
        FrameAt show(at);
        if (show.isConfigured()) {
            show.setOffscreen(true);
            show.setClock(std::make_unique<SteppedClock>(30));
            show.run(frameWidth, frameHeight, false, "show cast test", false, true);
            pixels = show.pixels;
        }
    }
    fs::current_path(previous);
    return pixels;
}

// A width x height block of a frame `frameWidth` wide.
std::vector<uint32_t> block(const std::vector<uint32_t>& frame, int frameWidth, int left, int top,
                            int width, int height) {
    std::vector<uint32_t> out;
    for (int y = top; y < top + height; ++y)
        for (int x = left; x < left + width; ++x)
            out.push_back(frame[static_cast<size_t>(y) * frameWidth + x]);
    return out;
}

// The mean difference of two pictures' channels, in levels of 255.
double meanDifference(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int shift : {0, 8, 16})
            sum += std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF));
    return a.empty() ? 255 : sum / (3.0 * a.size());
}

int litPixels(const std::vector<uint32_t>& pixels) {
    int lit = 0;
    for (uint32_t pixel : pixels)
        if (pixel & 0xFFFFFF) ++lit;
    return lit;
}

int differingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if ((a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF)) ++count;
    return count;
}

TEST(ShowCast, TheCastsFrameIsTheShowsFirstFrame) {
    for (int scene : {blobScene, torusStackScene, objectFanScene}) {
        SCOPED_TRACE(ShowCast::sceneName(scene));
        const std::vector<uint32_t> show = showOpeningWith(scene);
        ASSERT_EQ(show.size(), static_cast<size_t>(width * height));
        const std::vector<uint32_t> still = castFrameAt(scene, 0, 1);
        ASSERT_EQ(still.size(), show.size());
        EXPECT_EQ(differingPixels(show, still), 0);
    }
    // Through another camera the same opening is a different picture.
    EXPECT_GT(differingPixels(showOpeningWith(objectFanScene), castFrameAt(objectFanScene, 0, 0)),
              width * height / 10);
}

TEST(ShowCast, ScenesGoByTheirNames) {
    const struct {
        int scene;
        const char* name;
    } rows[] = {{torusStackScene, "torus"},
                {segmentTowerScene, "tower"},
                {objectFanScene, "fan"},
                {blobScene, "blob"}};
    for (const auto& row : rows) {
        EXPECT_STREQ(ShowCast::sceneName(row.scene), row.name);
        EXPECT_EQ(ShowCast::sceneNamed(row.name), row.scene);
    }
    EXPECT_STREQ(ShowCast::sceneName(4), "");
    EXPECT_STREQ(ShowCast::sceneName(-1), "");
    EXPECT_EQ(ShowCast::sceneNamed("flash"), -1) << "the image flashes are no scene";
    EXPECT_EQ(ShowCast::sceneNamed("Torus"), -1);
}

// The show's picture is 4:3 in a frame of any shape: the emblem at 94.5 s in
// a 16:9 frame and a portrait one is the 4:3 frame's picture between black
// bars. The backdrop is the whole captured picture also where the frame is
// smaller than the 512 x 512 capture: the frame's picture at 70 s is the
// larger frame's, scaled.
TEST(ShowCast, ThePictureIsFourByThreeInAFrameOfAnyShape) {
    const std::vector<uint32_t> fourByThree = steppedFrameAt(320, 240, "90", 94.5f);
    ASSERT_EQ(fourByThree.size(), 320u * 240u);
    const struct {
        int width, height, left, top;
        int bars[2][4];  // left, top, width, height
    } rows[] = {{426, 240, 53, 0, {{0, 0, 53, 240}, {373, 0, 53, 240}}},
                {320, 400, 0, 80, {{0, 0, 320, 80}, {0, 320, 320, 80}}}};
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        const std::vector<uint32_t> frame = steppedFrameAt(row.width, row.height, "90", 94.5f);
        ASSERT_EQ(frame.size(), static_cast<size_t>(row.width * row.height));
        EXPECT_LT(meanDifference(block(frame, row.width, row.left, row.top, 320, 240), fourByThree),
                  0.05);
        for (const auto& bar : row.bars)
            EXPECT_EQ(litPixels(block(frame, row.width, bar[0], bar[1], bar[2], bar[3])), 0);
    }

    const std::vector<uint32_t> small = steppedFrameAt(256, 192, "67", 70);
    const std::vector<uint32_t> large = steppedFrameAt(768, 576, "67", 70);
    ASSERT_EQ(small.size(), 256u * 192u);
    ASSERT_EQ(large.size(), 768u * 576u);
    std::vector<uint32_t> scaled;
    for (int y = 0; y < 192; ++y) {
        for (int x = 0; x < 256; ++x) {
            int sums[3] = {};
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = 0; dx < 3; ++dx)
                    for (int c = 0; c < 3; ++c)
                        sums[c] +=
                            (large[static_cast<size_t>(3 * y + dy) * 768 + 3 * x + dx] >> (8 * c)) &
                            0xFF;
            scaled.push_back(uint32_t(sums[0] / 9) | uint32_t(sums[1] / 9) << 8 |
                             uint32_t(sums[2] / 9) << 16);
        }
    }
    // The upper half, where a capture cut to the frame's height left black.
    EXPECT_LT(meanDifference(block(small, 256, 0, 0, 256, 96), block(scaled, 256, 0, 0, 256, 96)),
              4.0);
}

}  // namespace
