// The show's frame logic without a window: configuration, timeline, beat and
// the stereo cameras, through a Demo whose device slots record instead of
// reaching GL.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "demo/Demo.h"
#include "demo/Timeline.h"
#include "resources/DirectoryFileSystem.h"
#include "resources/FileSystem.h"
#include "tests/support/CurrentFolder.h"
#include "tests/support/TemporaryFolder.h"

namespace {

struct MaskCall {
    bool r, g, b, a;
};

// Overrides every device slot so nothing reaches GL. It reports a fixed 1024 by 768 size and
// records each call in order in the public vectors, so a test can check what a frame asked the
// device to do, pass by pass.
class TestDemo : public Demo {
public:
    // Exposes the show's current moment so tests can set its time directly and then read the
    // scene, camera mode and beat that the show derived.
    ShowMoment& now() { return show().now; }

    int getWidth() override { return 1024; }
    int getHeight() override { return 768; }
    void setRenderTarget(Texture* target) override { renderTargets.push_back(target); }
    void setMatrixMode(int mode) override { matrixModes.push_back(mode); }
    void loadIdentity() override {}
    void loadMatrix(const Matrix& matrix) override { matrices.push_back(matrix); }
    void setColorMask(bool r, bool g, bool b, bool a) override { masks.push_back({r, g, b, a}); }
    // Only the last call is kept, because each call overwrites the six values; the stereo test
    // therefore sees the projection of the final eye.
    void setFrustum(double l, double r, double b, double t, double n, double f) override {
        frustum = {l, r, b, t, n, f};
    }
    void clear(int flags) override { clears.push_back(flags); }

    std::vector<Texture*> renderTargets;
    std::vector<int> matrixModes;
    std::vector<Matrix> matrices;
    std::vector<MaskCall> masks;
    std::vector<double> frustum;
    std::vector<int> clears;
};

// Writes demo.xml into a fresh folder and makes that folder the current file
// system while a Demo is constructed.
class DemoConfig {
public:
    // The members are built before this body runs, so the folder is already the current file
    // system when demo.xml is written into it; a Demo must be constructed while this object lives.
    explicit DemoConfig(const std::string& text) { dir.write("demo.xml", text); }

private:
    TemporaryFolder dir;
    // Initialised from dir, so it must stay declared after dir; being declared later, it is also
    // destroyed first.
    CurrentFolder files{dir.path()};
};

// Builds a minimal complete demo.xml with start time, scene number and camera mode; screenInner
// goes inside <screen>. For example, config("0", "3", "2") starts at 0 s with scene 3 and camera
// mode 2.
std::string config(const std::string& start, const std::string& num, const std::string& cam,
                   const std::string& screenInner = "") {
    return "<demo><init><screen x=\"1024\" y=\"768\" fullscreen=\"false\" vsync=\"true\">" +
           screenInner + "</screen></init><stuff start=\"" + start + "\"><effect num=\"" + num +
           "\" cam=\"" + cam + "\"/></stuff></demo>";
}

// A frame's time moving on by dt, paused or not as the show is.
void advance(TestDemo& demo, float dt) { demo.show().advance(dt, demo.isPaused()); }

// Compares all sixteen elements within 1e-4 and names the failing index, since lookAt results are
// computed in floating point.
void expectMatrixNear(const Matrix& actual, const Matrix& expected) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(actual.m[i], expected.m[i], 1e-4) << "element " << i;
}

// Sets the time directly instead of advancing, so each row checks the switch points alone. The
// configured scene 3 and camera 2 hold at 11.0 but are replaced by 11.04; scene 2 starts at 24.0;
// 68.01 is the one capture frame; scene 1 with camera 0 follows at 69.
TEST(DemoTimeline, ScenesAndCamerasFollowTheFixedSwitches) {
    DemoConfig files(config("0", "3", "2"));
    TestDemo demo;
    ASSERT_TRUE(demo.isConfigured());

    struct Row {
        float time;
        int scene;
        int cameraMode;
        bool capturing;
    };
    const Row rows[] = {
        {11.0f, 3, 2, false}, {11.04f, 0, 1, false}, {23.99f, 0, 1, false},
        {24.0f, 2, 1, false}, {68.01f, 2, 1, true},  {69.0f, 1, 0, false},
    };
    for (const Row& row : rows) {
        demo.now().time = row.time;
        EXPECT_EQ(demo.show().stepTimeline(), row.capturing) << "at " << row.time;
        EXPECT_EQ(demo.now().scene, row.scene) << "at " << row.time;
        EXPECT_EQ(demo.now().cameraMode, row.cameraMode) << "at " << row.time;
    }
    // Checked after the 69 s row, where stepTimeline answers false, so captured has stayed set
    // past the capture frame.
    EXPECT_TRUE(demo.now().captured);
}

// A start past the capture time still yields the capture frame first, showing the configured
// scene; only the next step moves on to the later scene.
TEST(DemoTimeline, AStartOf70MakesTheFirstFrameTheCaptureFrame) {
    DemoConfig files(config("70", "3", "2"));
    TestDemo demo;
    EXPECT_TRUE(demo.show().stepTimeline());
    EXPECT_EQ(demo.now().scene, 3) << "the capture frame shows the configured scene";
    EXPECT_FALSE(demo.show().stepTimeline());
    EXPECT_EQ(demo.now().scene, 1);
    EXPECT_EQ(demo.now().cameraMode, 0);
}

TEST(DemoTimeline, BackdropSlidesAfter82SecondsAndTheShowEndsAfter99AndAHalf) {
    DemoConfig files(config("0", "3", "2"));
    TestDemo demo;
    const struct {
        float time;
        float offset;
    } rows[] = {{75.0f, 0.0f}, {82.0f, 0.0f}, {82.5f, 384.0f}, {83.5f, 1152.0f}};
    for (const auto& row : rows) {
        demo.now().time = row.time;
        EXPECT_NEAR(demo.show().backdropOffset(), row.offset, 0.01) << "at " << row.time;
    }
    // Pins the end as strictly after 99.5 s.
    demo.now().time = 99.5f;
    EXPECT_FALSE(demo.show().ended());
    demo.now().time = 99.51f;
    EXPECT_TRUE(demo.show().ended());
}

TEST(DemoBeat, EnergyDecaysBy15Over16InSilenceAndFollowsTheSpectrum) {
    DemoConfig files(config("0", "3", "2"));
    TestDemo demo;
    // Supplies dt = 0.02, which the energy formula below scales by.
    advance(demo, 0.02f);
    std::vector<float> bands(64, 0.0f);
    bands[0] = 0.5f;
    bands[8] = 0.25f;  // sum 0.75
    demo.show().updateBeat(bands.data(), 64);
    // Energy is 2 times the squared band sum times dt, over 16: 2 × 0.5625 × 0.02 / 16 =
    // 0.00140625. Beat is energy squared times 0.25.
    const float first = (2 * 0.75f * 0.75f * 0.02f) / 16;
    EXPECT_FLOAT_EQ(demo.now().beat.energy, first);
    EXPECT_FLOAT_EQ(demo.now().beat.beat, first * first * 0.25f);

    std::vector<float> silence(64, 0.0f);
    float expected = first;
    // With no spectrum, each update multiplies energy by 15/16, so after ten frames it is about
    // 0.5245 of the first value.
    for (int frame = 0; frame < 10; ++frame) {
        demo.show().updateBeat(silence.data(), 64);
        expected *= 15.0f / 16.0f;
        EXPECT_NEAR(demo.now().beat.energy, expected, 1e-9);
    }
    EXPECT_NEAR(demo.now().beat.beat, expected * expected * 0.25f, 1e-12);
}

// Action 6 toggles pause. Starting at 10, one 0.5 step gives 10.5; a paused 0.25 step leaves the
// time and the last dt unchanged; after resuming, steps reach 10.75 and then 11.0, while action 17
// changes nothing.
TEST(DemoBeat, PauseFreezesTimeAndKeepsTheLastDt) {
    DemoConfig files(config("10", "3", "2"));
    TestDemo demo;
    advance(demo, 0.5f);
    demo.onAction(6);
    advance(demo, 0.25f);
    EXPECT_FLOAT_EQ(demo.now().time, 10.5f);
    EXPECT_FLOAT_EQ(demo.now().dt, 0.5f);
    demo.onAction(6);
    advance(demo, 0.25f);
    EXPECT_FLOAT_EQ(demo.now().time, 10.75f);
    demo.onAction(17);  // any other action is ignored
    advance(demo, 0.25f);
    EXPECT_FLOAT_EQ(demo.now().time, 11.0f);
}

TEST(DemoStereo, EyesSitOneUnitEitherSideWithRedAndCyanMasks) {
    DemoConfig files(
        config("0", "3", "0", "<stereo focallength=\"40\" left=\"red\" right=\"cyan\"/>"));
    // The frame of the window, 4:3 whatever its shape, and the capture frame, square.
    for (const bool capturing : {false, true}) {
        SCOPED_TRACE(capturing ? "capture frame" : "window");
        TestDemo demo;
        ASSERT_TRUE(demo.isConfigured());
        ASSERT_TRUE(demo.now().camera.stereo);
        // No effects made: the frame draws no scene, only the cameras.
        demo.show().cast().drawFrame(demo, demo.now().camera, demo.show().shot(capturing, Look()));
        EXPECT_FLOAT_EQ(demo.now().camera.eyeSeparation, 2.0f);

        // Three mask calls are expected: one per eye, then a final call that restores full colour
        // for whatever draws next.
        ASSERT_EQ(demo.masks.size(), 3u);
        EXPECT_FALSE(demo.masks[0].r);  // pass 0: the right eye, cyan
        EXPECT_TRUE(demo.masks[0].g && demo.masks[0].b && demo.masks[0].a);
        EXPECT_TRUE(demo.masks[1].r && demo.masks[1].a);  // pass 1: the left eye, red
        EXPECT_FALSE(demo.masks[1].g || demo.masks[1].b);
        EXPECT_TRUE(demo.masks[2].r && demo.masks[2].g && demo.masks[2].b) << "full colour again";
        // Colour and depth first, then depth alone between the eyes.
        EXPECT_EQ(demo.clears, (std::vector<int>{6, 4}));

        ASSERT_EQ(demo.matrices.size(), 2u);
        // With an eye separation of 2, the two views sit at x = -1 and x = +1, each looking
        // parallel along z toward z = 400.
        expectMatrixNear(demo.matrices[0], lookAt(-1, 0, 0, -1, 0, 400, 0, 1, 0));
        expectMatrixNear(demo.matrices[1], lookAt(1, 0, 0, 1, 0, 400, 0, 1, 0));

        // top is the frustum's half height at the near plane 0.1; w widens it by the aspect ratio.
        // The shift is separation × near / focal length × 0.5 = 2 × 0.0025 × 0.5 = 0.0025, applied
        // to the left and right edges.
        const double top = std::tan(50 * 0.00872664625) * 0.1;
        const double w = (capturing ? 1.0 : 4.0 / 3.0) * top;
        const double shift = 2.0 * (0.1 / 40) * 0.5;
        ASSERT_EQ(demo.frustum.size(), 6u);
        EXPECT_NEAR(demo.frustum[0], -w - shift, 1e-9);
        EXPECT_NEAR(demo.frustum[1], w - shift, 1e-9);
        EXPECT_NEAR(demo.frustum[2], -top, 1e-9);
        EXPECT_NEAR(demo.frustum[3], top, 1e-9);
        EXPECT_DOUBLE_EQ(demo.frustum[4], 0.1);
        EXPECT_DOUBLE_EQ(demo.frustum[5], 1000);
    }
}

TEST(DemoTimeline, TheCameraModeIsTheConfiguredOneUntilTheFirstSwitch) {
    EXPECT_EQ(timeline::cameraModeAt(8, 2), 2) << "the configured opening camera";
    EXPECT_EQ(timeline::cameraModeAt(11.03f, 0), 0) << "the switch is strictly after 11.03";
    EXPECT_EQ(timeline::cameraModeAt(11.05f, 2), 1);
    EXPECT_EQ(timeline::cameraModeAt(40, 2), 1);
    EXPECT_EQ(timeline::cameraModeAt(75, 2), 0);
}

TEST(DemoConfiguration, ReadsTheSettingsByTheirRules) {
    struct Row {
        std::string screenInner;
        bool stereo;
        float focalLength;
        int left;
        int right;
    };
    // When stereo is absent, both colours are 6 and the focal length is 40. Colour names map to
    // numbers, and "Red" with a capital is still read, as 7. A stereo element nested inside
    // <group> is found, and an eye without a colour keeps 6.
    const Row rows[] = {
        {"", false, 40, 6, 6},
        {"<stereo/>", true, 40, 6, 6},  // absent eye colours mean white
        {"<stereo left=\"magenta\" right=\"Red\"/>", true, 40, 4, 7},
        {"<group><stereo focallength=\"12.5\" left=\"yellow\"/></group>", true, 12.5f, 5, 6},
    };
    for (const Row& row : rows) {
        DemoConfig files(config("30", "2", "1", row.screenInner));
        TestDemo demo;
        ASSERT_TRUE(demo.isConfigured()) << row.screenInner;
        EXPECT_EQ(demo.now().camera.stereo, row.stereo) << row.screenInner;
        EXPECT_FLOAT_EQ(demo.now().camera.focalLength, row.focalLength) << row.screenInner;
        EXPECT_EQ(demo.now().camera.leftColour, row.left) << row.screenInner;
        EXPECT_EQ(demo.now().camera.rightColour, row.right) << row.screenInner;
        EXPECT_FLOAT_EQ(demo.now().time, 30);
        EXPECT_EQ(demo.now().scene, 2);
        EXPECT_EQ(demo.now().cameraMode, 1);
    }
}

// Shows the lenient reads. "800abc" gives width 800 and "abc" gives start 0. Only the exact word
// "true" sets a flag, so "True" leaves fullscreen off.
TEST(DemoConfiguration, FlagsAreTrueOnlyForTheExactWord) {
    DemoConfig files(
        "<d><init><screen x=\"800abc\" y=\"600\" fullscreen=\"True\" vsync=\"true\"/></init>"
        "<stuff start=\"abc\"><effect num=\"1\" cam=\"0\"/><effect num=\"2\" "
        "cam=\"1\"/></stuff></d>");
    TestDemo demo;
    ASSERT_TRUE(demo.isConfigured());
    EXPECT_EQ(demo.configuredWidth(), 800);
    EXPECT_FALSE(demo.isFullscreen());
    EXPECT_TRUE(demo.isVsync());
    EXPECT_FLOAT_EQ(demo.now().time, 0);
    EXPECT_EQ(demo.now().scene, 1) << "only the first effect element counts";
}

TEST(DemoConfiguration, IncompleteFilesAreRefusedWithAMessageNamingWhatIsMissing) {
    const struct {
        const char* text;
        const char* expected;
    } rows[] = {
        {nullptr, "cannot be read"},
        {"not xml at all", "root"},
        {"<d><stuff start=\"0\"><effect num=\"3\" cam=\"2\"/></stuff></d>", "<init>"},
        {"<d><init/><stuff start=\"0\"><effect num=\"3\" cam=\"2\"/></stuff></d>", "<screen>"},
        {"<d><init><screen y=\"1\" fullscreen=\"false\" vsync=\"false\"/></init></d>", "\"x\""},
        {"<d><init><screen x=\"1\" y=\"1\" fullscreen=\"false\" vsync=\"false\"/></init></d>",
         "<stuff>"},
        {"<d><init><screen x=\"1\" y=\"1\" fullscreen=\"false\" vsync=\"false\"/></init>"
         "<stuff start=\"0\"/></d>",
         "<effect>"},
        {"<d><init><screen x=\"1\" y=\"1\" fullscreen=\"false\" vsync=\"false\"/></init>"
         "<stuff start=\"0\"><effect num=\"1\"/></stuff></d>",
         "\"cam\""},
        {"<d><init><screen x=\"1\" y=\"1\" fullscreen=\"false\" vsync=\"false\">"
         "<stereo focallength=\"0\"/></screen></init>"
         "<stuff start=\"0\"><effect num=\"1\" cam=\"0\"/></stuff></d>",
         "focallength"},
    };
    for (const auto& row : rows) {
        // Each row gets its own folder and file system, so a file from an earlier row cannot leak
        // into the next.
        TemporaryFolder dir;
        if (row.text) dir.write("demo.xml", row.text);
        DirectoryFileSystem files(dir.path());
        setCurrentFileSystem(&files);
        testing::internal::CaptureStderr();
        {
            TestDemo demo;
            EXPECT_FALSE(demo.isConfigured()) << (row.text ? row.text : "(no file)");
        }
        const std::string message = testing::internal::GetCapturedStderr();
        // Clears the current file system before files goes out of scope at the end of the
        // iteration, so no pointer to it outlives it.
        setCurrentFileSystem(nullptr);
        EXPECT_NE(message.find("demo.xml"), std::string::npos) << message;
        // Every refusal names demo.xml together with the first missing piece, in the order the
        // rows add them: file, root, <init>, <screen>, x, <stuff>, <effect>, cam, and a zero focal
        // length.
        EXPECT_NE(message.find(row.expected), std::string::npos) << message;
    }
}

}  // namespace
