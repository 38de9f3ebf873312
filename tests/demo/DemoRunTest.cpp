// The real program with the real data, under the test display: start-up and
// ending, bad configurations, keys, the close request, and screenshots.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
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

#include "tests/support/HostileImages.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/meshes/CmshWriter.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const std::string program = DOZIVI_BINARY_DIR "/demo/dozivi";
const std::string sender = DOZIVI_BINARY_DIR "/tests/demo/x11-send";
const std::string dataDir = DOZIVI_DATA_DIR;
const std::string replaceMembers = DOZIVI_SOURCE_DIR "/tests/demo/replace_members.py";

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

TEST_F(DemoRun, HostileConfigurationsStopWithOneLineBeforeAnyWindow) {
    std::string deep;
    for (int i = 0; i < 40000; ++i) deep += "<a>";
    // The parser's time grows with the square of one element's attributes.
    std::string manyAttributes;
    for (int i = 0; i < 40000; ++i) manyAttributes += " a" + std::to_string(i) + "=\"1\"";
    const struct {
        std::string config;
        const char* expected;
    } rows[] = {
        {demoXml("nan"), "\"start\""},
        {demoXml("-inf"), "\"start\""},
        {demoXml("inf"), "\"start\""},
        {demoXml("-1e9"), "\"start\""},
        {demoXml("1e9"), "\"start\""},
        {"<demo><init><screen x=\"640\" y=\"20000\" fullscreen=\"false\" vsync=\"true\"/>"
         "</init><stuff start=\"0\"><effect num=\"3\" cam=\"2\"/></stuff></demo>",
         "larger than 16384"},
        {"<demo><init><screen x=\"100000\" y=\"480\" fullscreen=\"false\" vsync=\"true\"/>"
         "</init><stuff start=\"0\"><effect num=\"3\" cam=\"2\"/></stuff></demo>",
         "larger than 16384"},
        {demoXml("0", "<stereo focallength=\"inf\"/>"), "focallength"},
        {demoXml("0", "<stereo focallength=\"1e30\"/>"), "focallength"},
        {demoXml("0", "<stereo focallength=\"nan\"/>"), "focallength"},
        {"<demo>" + deep + "</demo>", "nests elements deeper than 256"},
        {"<demo><init><screen x=\"640\" x=\"800\" fullscreen=\"false\" vsync=\"true\"/>"
         "</init><stuff start=\"0\"><effect num=\"3\" cam=\"2\"/></stuff></demo>",
         "repeats the attribute \"x\" on <screen>"},
        {"<demo><init><screen x=\"640\" y=\"100000\" fullscreen=\"false\" vsync=\"true\"/>"
         "</init><stuff start=\"0\"><effect num=\"3\" cam=\"2\"/></stuff></demo>",
         "window height (\"y\") larger than 16384"},
        {demoXml("0", "<stereo focallength=\"40\"" + manyAttributes + "/>"),
         "has more than 64 attributes on <stereo>"},
    };
    for (const auto& row : rows) {
        ShowFolder folder(row.config, false);
        Show show(folder, "");
        EXPECT_EQ(show.wait(30), 1) << row.config.substr(0, 200);
        const std::string errors = show.errorText();
        EXPECT_NE(errors.find("demo: \"demo.xml\""), std::string::npos) << errors;
        EXPECT_NE(errors.find(row.expected), std::string::npos) << errors;
        EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
    }
}

TEST_F(DemoRun, APipeOrFolderInPlaceOfAFileIsNotReadAndNothingHangs) {
    {
        // demo.xml as a named pipe nobody writes to, then as a folder.
        for (bool pipe : {true, false}) {
            ShowFolder folder("", false);
            const std::string config = folder.file("demo.xml");
            ASSERT_EQ(pipe ? mkfifo(config.c_str(), 0600) : mkdir(config.c_str(), 0700), 0);
            Show show(folder, "");
            EXPECT_EQ(show.wait(10), 1);
            EXPECT_EQ(show.errorText(), "demo: \"demo.xml\" cannot be read\n");
        }
    }
    // The music as a named pipe: the show plays silently.
    ShowFolder folder(demoXml("100"), false);
    fs::copy_file(dataDir + "/vorsel.zip", folder.file("vorsel.zip"));
    ASSERT_EQ(mkfifo(folder.file("tulvo3.mp3").c_str(), 0600), 0);
    Show show(folder);
    EXPECT_EQ(show.wait(60), 0);
    EXPECT_EQ(show.errorText(), "demo: cannot read \"tulvo3.mp3\"; the show runs silently\n");
}

// Files far past their limits (sparse, so they cost no disk) are refused
// before they are read, with one line each, and the show starts at once.
TEST_F(DemoRun, OversizedFilesAreRefusedBeforeTheyAreRead) {
    {
        ShowFolder folder("", false);
        std::ofstream(folder.file("demo.xml")).close();
        ASSERT_EQ(truncate(folder.file("demo.xml").c_str(), off_t(1) << 30), 0);
        Show show(folder, "");
        EXPECT_EQ(show.wait(10), 1);
        EXPECT_EQ(show.errorText(),
                  "demo: \"demo.xml\" is 1024 MiB, more than the 1 MiB allowed\n");
    }
    ShowFolder folder(demoXml("100"));
    ASSERT_EQ(truncate(folder.file("tulvo3.mp3").c_str(), off_t(1) << 30), 0);
    Show show(folder);
    EXPECT_EQ(show.wait(60), 0);
    EXPECT_EQ(show.errorText(),
              "demo: \"tulvo3.mp3\" is 1024 MiB, more than the 64 MiB allowed; the show runs "
              "silently\n");
}

using Members = std::vector<std::pair<std::string, std::vector<uint8_t>>>;

// The show's data with archive members replaced by other bytes; `quiet` ones
// are expected to load without a word.
void replaceArchiveMembers(const ShowFolder& folder, Members members, const Members& quiet = {}) {
    members.insert(members.end(), quiet.begin(), quiet.end());
    std::string command =
        "python3 " + replaceMembers + " " + dataDir + "/vorsel.zip " + folder.file("vorsel.zip");
    int n = 0;
    for (const auto& member : members) {
        const std::string path = folder.file("member" + std::to_string(n++));
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(member.second.data()),
                   std::streamsize(member.second.size()));
        command += " " + member.first + "=" + path;
    }
    fs::remove(folder.file("vorsel.zip"));
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

TEST_F(DemoRun, HostileArchivesStartTheShowWithOneLinePerBadFile) {
    const std::vector<HostileImage> images = hostileImages();
    const char* const slots[] = {"vi0.jpg", "vi1.jpg", "vi2.jpg", "vi3.jpg", "vi4.jpg",
                                 "vi5.jpg", "vi6.jpg", "vi7.jpg", "vi8.jpg", "vi9.jpg",
                                 "f0.jpg",  "f1.jpg",  "f2.jpg",  "f3.jpg",  "f4.jpg",
                                 "f5.jpg",  "f6.jpg",  "f7.jpg",  "f8.jpg",  "f9.jpg"};
    ASSERT_LE(images.size(), std::size(slots));
    std::vector<std::pair<std::string, std::vector<uint8_t>>> members;
    for (size_t i = 0; i < images.size(); ++i) members.push_back({slots[i], images[i].bytes});
    // A font of garbage, and a mesh that names one texture thousands of times.
    members.push_back({"arial.ttf", std::vector<uint8_t>(4096, 0xA5)});
    CmshWriter mesh;
    for (int i = 0; i < 5000; ++i) mesh.addMaterial(0, 1, 0, 3, "ring.jpg");
    for (int i = 0; i < 3; ++i) mesh.addVertex(float(i == 1), float(i == 2), 0, 0, 0, 1, 0, 0, 0);
    mesh.addTriangle(0, 1, 2);
    ShowFolder folder(demoXml("100"));
    replaceArchiveMembers(folder, members, {{"poetk.cmsh", mesh.bytes()}});
    Show show(folder);
    EXPECT_EQ(show.wait(120), 0) << show.errorText();
    const std::string errors = show.errorText();
    EXPECT_EQ(errors.find("Sanitizer"), std::string::npos) << errors;
    for (size_t i = 0; i < images.size(); ++i) {
        const std::string line = std::string("\"") + slots[i] + "\" " + images[i].refusal;
        const std::string other = images[i].refusal + " \"" + slots[i] + "\"";
        EXPECT_TRUE(errors.find(line) != std::string::npos ||
                    errors.find(other) != std::string::npos)
            << slots[i] << " (" << images[i].name << "): " << errors;
    }
    EXPECT_NE(errors.find("font: "), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), std::ptrdiff_t(members.size()))
        << errors;
}

TEST_F(DemoRun, ImagesPastTheBudgetAreRefusedAndTheShowPlays) {
    // Twenty of the largest images a file may give, 213 MiB each decoded and
    // stored: all but two are refused, each with one line.
    const std::vector<uint8_t> big = pngOfZeros(4096, 4096);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> members;
    for (int i = 0; i < 10; ++i) {
        members.push_back({"vi" + std::to_string(i) + ".jpg", big});
        members.push_back({"s" + std::to_string(i) + ".jpg", big});
    }
    ShowFolder folder(demoXml("100"));
    replaceArchiveMembers(folder, members);
    Show show(folder);
    EXPECT_EQ(show.wait(300), 0) << show.errorText();
    const std::string errors = show.errorText();
    size_t refused = 0;
    for (size_t at = errors.find("over the memory budget"); at != std::string::npos;
         at = errors.find("over the memory budget", at + 1))
        ++refused;
    EXPECT_GE(refused, 17u) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), std::ptrdiff_t(refused)) << errors;
}

TEST_F(DemoRun, InterruptAndTerminateEndTheShowQuitKillsItAtOnce) {
    // Ctrl-C and SIGTERM end the show like Escape; a fatal signal is not caught
    // (a handler that shuts video down inside Xlib could hang the window).
    const struct {
        int signal;
        int status;
    } rows[] = {{SIGINT, 0}, {SIGTERM, 0}, {SIGQUIT, 128 + SIGQUIT}};
    for (const auto& row : rows) {
        ShowFolder folder(demoXml("30"));
        Show show(folder);
        ASSERT_TRUE(waitForWindow());
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        kill(show.pid, row.signal);
        EXPECT_EQ(show.wait(10), row.status) << row.signal << ": " << show.errorText();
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
    // The fan fills the frame, so each eye's colour stands out where the two
    // eyes' pictures differ (edges shifted by the parallax), not on black:
    // a pixel counts when its eye's channels are at least twice the other's.
    int red = 0, cyan = 0;
    for (size_t i = 0; i + 2 < picture.rgb.size(); i += 3) {
        const int r = picture.rgb[i], g = picture.rgb[i + 1], b = picture.rgb[i + 2];
        if (r > 60 && g < r / 2 && b < r / 2) ++red;
        if (g > 60 && b > 60 && r < std::min(g, b) / 2) ++cyan;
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
