// The show and the still renderer frame a scene through the same set-up: the
// first frame of the stepped show at 8 s is, pixel for pixel, the still of the
// blob at 8 s through the camera the configuration gives the opening.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "clock/SteppedClock.h"
#include "demo/Demo.h"
#include "resources/FileSystem.h"
#include "resources/ZipFileSystem.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/still/EffectStage.h"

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

// Runs the show from `start` in a folder of its own with the built archive
// and music, the opening scene and camera as the built configuration has them.
std::vector<uint32_t> showFrameAt(const std::string& start) {
    TemporaryFolder folder;
    for (const char* name : {"vorsel.zip", "tulvo3.mp3"})
        fs::create_symlink(dataDir + "/" + name, folder.file(name));
    folder.write("demo.xml", "<demo><init><screen x=\"" + std::to_string(width) + "\" y=\"" +
                                 std::to_string(height) +
                                 "\" fullscreen=\"false\" vsync=\"false\"/></init>"
                                 "<stuff start=\"" +
                                 start + "\"><effect num=\"3\" cam=\"1\"/></stuff></demo>");
    const fs::path previous = fs::current_path();
    fs::current_path(folder.path());
    std::vector<uint32_t> pixels;
    {
        std::srand(1);  // the state a fresh process starts from
        FirstFrame show;
        if (show.isConfigured()) {
            show.setClock(std::make_unique<SteppedClock>(60));
            show.run(width, height, false, "scene set-up test", false, true);
            pixels = show.pixels;
        }
    }
    fs::current_path(previous);
    return pixels;
}

std::vector<uint32_t> stillAt(EffectStage::Kind kind, float time, int configuredCamera) {
    std::vector<uint32_t> pixels;
    ZipFileSystem archive(dataDir + "/vorsel.zip");
    HarnessEngine engine([&](Engine& e) {
        // The effect goes before the engine releases what it made.
        EffectStage stage(kind);
        std::srand(1);
        setCurrentFileSystem(&archive);
        stage.initAsTheShow(e);
        setCurrentFileSystem(nullptr);
        stage.renderFrame(e, time, 0, EffectStage::showCameraMode(time, configuredCamera));
        pixels = readPixels(0, 0, width, height);
    });
    HarnessOptions options;
    options.width = width;
    options.height = height;
    EXPECT_TRUE(runEngine(engine, options));
    return pixels;
}

int differingPixels(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    int count = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if ((a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF)) ++count;
    return count;
}

TEST(SceneSetup, AStillOfTheOpeningIsTheShowsFrame) {
    const std::vector<uint32_t> show = showFrameAt("8");
    ASSERT_EQ(show.size(), static_cast<size_t>(width * height));
    const std::vector<uint32_t> still = stillAt(EffectStage::blob, 8, 1);
    ASSERT_EQ(still.size(), show.size());
    EXPECT_EQ(differingPixels(show, still), 0);
    // Framed through another camera, the same blob is a different picture.
    EXPECT_GT(differingPixels(show, stillAt(EffectStage::blob, 8, 0)), width * height / 10);
}

TEST(SceneSetup, TheStillsCameraIsTheTimelines) {
    EXPECT_EQ(EffectStage::showCameraMode(8, 2), 2) << "the configured opening camera";
    EXPECT_EQ(EffectStage::showCameraMode(11.03f, 0), 0) << "the switch is strictly after 11.03";
    EXPECT_EQ(EffectStage::showCameraMode(11.05f, 2), 1);
    EXPECT_EQ(EffectStage::showCameraMode(40, 2), 1);
    EXPECT_EQ(EffectStage::showCameraMode(75, 2), 0);
}

}  // namespace
