// The real program with the real data, under the test display: start-up and
// ending, bad configurations, keys, the close request, and screenshots.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string program = DOZIVI_BINARY_DIR "/demo/dozivi";
const std::string sender = DOZIVI_BINARY_DIR "/tests/demo/x11-send";
const std::string dataDir = DOZIVI_DATA_DIR;

std::string screenXml(const std::string& screenInner = "") {
    return "<screen x=\"1024\" y=\"768\" fullscreen=\"false\" vsync=\"true\">" + screenInner +
           "</screen>";
}

std::string demoXml(const std::string& start, const std::string& screenInner = "") {
    return "<demo><init>" + screenXml(screenInner) + "</init><stuff start=\"" + start +
           "\"><effect num=\"3\" cam=\"2\"/></stuff></demo>";
}

// A copy of the show's data folder with its own demo.xml.
class ShowFolder {
public:
    explicit ShowFolder(const std::string& configText, bool withData = true) {
        if (withData) {
            for (const char* name : {"vorsel.zip", "tulvo3.mp3"})
                fs::copy_file(dataDir + "/" + name, dir.path() + "/" + name);
        }
        if (!configText.empty()) std::ofstream(dir.path() + "/demo.xml") << configText;
    }
    const std::string& path() const { return dir.path(); }
    std::string file(const std::string& name) const { return dir.path() + "/" + name; }

private:
    TemporaryFolder dir;
};

// The program running in the background, its standard error kept in a file.
class Show {
public:
    explicit Show(const ShowFolder& folder, const char* display = nullptr)
        : errors(folder.file("stderr.txt")) {
        pid = fork();
        if (pid == 0) {
            if (chdir(folder.path().c_str()) != 0) _exit(126);
            if (!freopen(errors.c_str(), "w", stderr)) _exit(126);
            if (display) setenv("DISPLAY", display, 1);
            execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        started = Clock::now();
    }
    ~Show() {
        if (pid > 0 && !finished) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    // The exit status, or -1 when the program is still running after the
    // timeout (it is then killed).
    int wait(double seconds) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(int(seconds * 1000));
        int status = 0;
        while (Clock::now() < deadline) {
            if (waitpid(pid, &status, WNOHANG) == pid) {
                finished = true;
                ended = Clock::now();
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }
    double secondsRun() const { return std::chrono::duration<double>(ended - started).count(); }
    std::string errorText() const {
        std::ifstream in(errors);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    pid_t pid = -1;
    bool finished = false;
    Clock::time_point started, ended;
    std::string errors;
};

int send(const std::string& arguments) { return std::system((sender + " " + arguments).c_str()); }

bool waitForWindow() { return send("wait dozivi 60") == 0; }

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    double mean() const {
        double sum = 0;
        for (unsigned char c : rgb) sum += c;
        return rgb.empty() ? 0 : sum / rgb.size();
    }
    double deviation() const {
        const double m = mean();
        double sum = 0;
        for (unsigned char c : rgb) sum += (c - m) * (c - m);
        return rgb.empty() ? 0 : std::sqrt(sum / rgb.size());
    }
};

double difference(const Picture& a, const Picture& b) {
    if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) return 255;
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(a.rgb[i] - b.rgb[i]);
    return sum / a.rgb.size();
}

// A screenshot of the root window (ImageMagick's import), cut to the show's
// window.
Picture screenshot(const std::string& path) {
    Picture picture;
    FILE* geometry = popen((sender + " geometry dozivi").c_str(), "r");
    int x = 0, y = 0, w = 0, h = 0;
    if (!geometry) return picture;
    const int fields = std::fscanf(geometry, "%d %d %d %d", &x, &y, &w, &h);
    pclose(geometry);
    if (fields != 4) return picture;
    if (std::system(("import -window root -depth 8 " + path).c_str()) != 0) return picture;

    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int rootWidth = 0, rootHeight = 0, maxValue = 0;
    in >> magic >> rootWidth >> rootHeight >> maxValue;
    in.get();
    if (magic != "P6" || maxValue != 255) return picture;
    std::vector<unsigned char> root(size_t(rootWidth) * rootHeight * 3);
    in.read(reinterpret_cast<char*>(root.data()), std::streamsize(root.size()));
    picture.width = w;
    picture.height = h;
    for (int row = y; row < y + h && row < rootHeight; ++row)
        for (int col = x; col < x + w && col < rootWidth; ++col)
            for (int c = 0; c < 3; ++c)
                picture.rgb.push_back(root[(size_t(row) * rootWidth + col) * 3 + c]);
    return picture;
}

// The window maps before the show has loaded its data and drawn a frame; a
// slow build (the sanitizers) on a busy machine can take many seconds more.
bool waitForDrawing(const ShowFolder& folder) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
        if (screenshot(folder.file("first.ppm")).mean() > 2.0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
}

// Keys are polled once per frame, so a tap that falls between two frames (or
// into the start-up, before the first frame) is not seen: hold Escape for a
// while, and again until the program has gone.
int pressEscapeUntilEnded(Show& show) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        send("key dozivi Escape 300");
        const int status = show.wait(1.5);
        if (status >= 0) return status;
    }
    return show.wait(10);
}

class DemoRun : public testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(dataDir + "/vorsel.zip")) GTEST_SKIP() << "no show data in " << dataDir;
    }
};

TEST_F(DemoRun, AStartOf100EndsAfterOneFrame) {
    ShowFolder folder(demoXml("100"));
    Show show(folder);
    EXPECT_EQ(show.wait(60), 0) << show.errorText();
}

TEST_F(DemoRun, AStartOf98EndsByItselfAboutOneAndAHalfSecondsLater) {
    ShowFolder folder(demoXml("98"));
    Show show(folder);
    ASSERT_TRUE(waitForWindow());
    const auto firstFrame = Clock::now();
    ASSERT_EQ(show.wait(60), 0) << show.errorText();
    const double seconds = std::chrono::duration<double>(show.ended - firstFrame).count();
    EXPECT_GT(seconds, 1.2);
    EXPECT_LT(seconds, 6.0);
}

TEST_F(DemoRun, BadConfigurationsStopWithAMessageBeforeAnyWindow) {
    const struct {
        std::string config;
        const char* expected;
    } rows[] = {
        {"", "cannot be read"},
        {"this is not xml", "root"},
        {"<demo><stuff start=\"0\"><effect num=\"3\" cam=\"2\"/></stuff></demo>", "<init>"},
        {"<demo><init/><stuff start=\"0\"><effect num=\"3\" cam=\"2\"/></stuff></demo>",
         "<screen>"},
        {"<demo><init>" + screenXml() + "</init></demo>", "<stuff>"},
        {"<demo><init>" + screenXml() + "</init><stuff start=\"0\"/></demo>", "<effect>"},
        {"<demo><init><screen x=\"1024\" fullscreen=\"false\" vsync=\"true\"/></init>"
         "<stuff start=\"0\"><effect num=\"3\" cam=\"2\"/></stuff></demo>",
         "\"y\""},
        {demoXml("0", "<stereo focallength=\"-2\"/>"), "focallength"},
    };
    for (const auto& row : rows) {
        ShowFolder folder(row.config, false);
        // No display at all: a window that opened anyway would fail differently.
        Show show(folder, "");
        EXPECT_EQ(show.wait(30), 1) << row.config;
        const std::string errors = show.errorText();
        EXPECT_NE(errors.find("demo.xml"), std::string::npos) << errors;
        EXPECT_NE(errors.find(row.expected), std::string::npos) << errors;
        EXPECT_EQ(errors.find("Video"), std::string::npos) << errors;
    }
}

TEST_F(DemoRun, EscapeEndsTheShow) {
    ShowFolder folder(demoXml("30"));
    Show show(folder);
    ASSERT_TRUE(waitForWindow());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(pressEscapeUntilEnded(show), 0) << show.errorText();
}

TEST_F(DemoRun, AWindowCloseRequestEndsTheShow) {
    ShowFolder folder(demoXml("30"));
    Show show(folder);
    ASSERT_TRUE(waitForWindow());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(send("close dozivi"), 0);
    EXPECT_EQ(show.wait(30), 0) << show.errorText();
}

TEST_F(DemoRun, SpacePausesTheShow) {
    ShowFolder folder(demoXml("75"));
    Show show(folder);
    ASSERT_TRUE(waitForWindow());
    ASSERT_TRUE(waitForDrawing(folder));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    const Picture a = screenshot(folder.file("a.ppm"));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Picture b = screenshot(folder.file("b.ppm"));
    EXPECT_GT(difference(a, b), 0.1) << "the tower moves while the show runs";

    // Space is polled once per frame, so a press may toggle more than once; tap
    // until two pictures half a second apart agree.
    bool paused = false;
    for (int attempt = 0; attempt < 8 && !paused; ++attempt) {
        ASSERT_EQ(send("key dozivi space 10"), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const Picture first = screenshot(folder.file("c.ppm"));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const Picture second = screenshot(folder.file("d.ppm"));
        paused = !first.rgb.empty() && difference(first, second) == 0;
    }
    EXPECT_TRUE(paused);
    EXPECT_EQ(pressEscapeUntilEnded(show), 0) << show.errorText();
}

TEST_F(DemoRun, EveryPartOfTheShowDrawsADifferentPicture) {
    std::vector<Picture> pictures;
    for (const char* start : {"5", "15", "35", "75", "90"}) {
        ShowFolder folder(demoXml(start));
        Show show(folder);
        ASSERT_TRUE(waitForWindow()) << start;
        ASSERT_TRUE(waitForDrawing(folder)) << start;
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        pictures.push_back(screenshot(folder.file("shot.ppm")));
        const Picture& picture = pictures.back();
        ASSERT_FALSE(picture.rgb.empty()) << start;
        EXPECT_GT(picture.mean(), 2.0) << "black at " << start;
        EXPECT_GT(picture.deviation(), 4.0) << "uniform at " << start;
        EXPECT_EQ(pressEscapeUntilEnded(show), 0) << show.errorText();
    }
    for (size_t i = 0; i < pictures.size(); ++i)
        for (size_t j = i + 1; j < pictures.size(); ++j)
            EXPECT_GT(difference(pictures[i], pictures[j]), 1.0) << i << " and " << j;
}

TEST_F(DemoRun, RedCyanStereoShowsBothColours) {
    ShowFolder folder(demoXml("35", "<stereo focallength=\"40\" left=\"red\" right=\"cyan\"/>"));
    Show show(folder);
    ASSERT_TRUE(waitForWindow());
    ASSERT_TRUE(waitForDrawing(folder));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const Picture picture = screenshot(folder.file("stereo.ppm"));
    EXPECT_EQ(pressEscapeUntilEnded(show), 0) << show.errorText();
    int red = 0, cyan = 0;
    for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3) {
        const int r = picture.rgb[i], g = picture.rgb[i + 1], b = picture.rgb[i + 2];
        if (r > 60 && g < r / 3 && b < r / 3) ++red;
        if (g > 60 && b > 60 && r < std::min(g, b) / 3) ++cyan;
    }
    EXPECT_GT(red, 100);
    EXPECT_GT(cyan, 100);
}

TEST_F(DemoRun, TheWholeShowPlaysToItsEnd) {
    ShowFolder folder(demoXml("0"));
    Show show(folder);
    EXPECT_EQ(show.wait(240), 0) << show.errorText();
    EXPECT_GT(show.secondsRun(), 99.0);
    EXPECT_EQ(show.errorText().find("Sanitizer"), std::string::npos) << show.errorText();
}

}  // namespace
