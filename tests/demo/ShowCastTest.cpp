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

}  // namespace
