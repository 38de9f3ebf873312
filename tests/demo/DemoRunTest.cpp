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
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/demo/SyncEditor.h"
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

std::string screenXml(const std::string& screenInner = "", int width = 1024, int height = 768) {
    return "<screen x=\"" + std::to_string(width) + "\" y=\"" + std::to_string(height) +
           "\" fullscreen=\"false\" vsync=\"true\">" + screenInner + "</screen>";
}

std::string demoXml(const std::string& start, const std::string& screenInner = "", int width = 1024,
                    int height = 768) {
    return "<demo><init>" + screenXml(screenInner, width, height) + "</init><stuff start=\"" +
           start + "\"><effect num=\"3\" cam=\"2\"/></stuff></demo>";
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
    explicit Show(const ShowFolder& folder, const char* display = nullptr,
                  const std::vector<std::string>& arguments = {})
        : errors(folder.file("stderr.txt")), output(folder.file("stdout.txt")) {
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        pid = fork();
        if (pid == 0) {
            if (chdir(folder.path().c_str()) != 0) _exit(126);
            if (!freopen(errors.c_str(), "w", stderr)) _exit(126);
            if (!freopen(output.c_str(), "w", stdout)) _exit(126);
            if (display) setenv("DISPLAY", display, 1);
            execv(program.c_str(), argv.data());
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
    std::string errorText() const { return textOf(errors); }
    // The lines on standard output so far.
    std::vector<std::string> outputLines() const {
        std::vector<std::string> lines;
        std::istringstream in(textOf(output));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    static std::string textOf(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    pid_t pid = -1;
    bool finished = false;
    Clock::time_point started, ended;
    std::string errors;
    std::string output;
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
// A binary PPM file of 8-bit channels; empty when it is none.
Picture readPpm(const std::string& path) {
    Picture picture;
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    in >> magic >> picture.width >> picture.height >> maxValue;
    in.get();
    if (!in || magic != "P6" || maxValue != 255) return {};
    picture.rgb.resize(size_t(picture.width) * picture.height * 3);
    in.read(reinterpret_cast<char*>(picture.rgb.data()), std::streamsize(picture.rgb.size()));
    return in ? picture : Picture{};
}

// The part of `picture` from (x, y), w across and h down, as far as it reaches.
Picture cropped(const Picture& picture, int x, int y, int w, int h) {
    Picture part;
    part.width = w;
    part.height = h;
    for (int row = y; row < y + h && row < picture.height; ++row)
        for (int col = x; col < x + w && col < picture.width; ++col)
            for (int c = 0; c < 3; ++c)
                part.rgb.push_back(picture.rgb[(size_t(row) * picture.width + col) * 3 + c]);
    return part;
}

Picture screenshot(const std::string& path, const std::string& title = "dozivi") {
    Picture picture;
    FILE* geometry = popen((sender + " geometry '" + title + "'").c_str(), "r");
    int x = 0, y = 0, w = 0, h = 0;
    if (!geometry) return picture;
    const int fields = std::fscanf(geometry, "%d %d %d %d", &x, &y, &w, &h);
    pclose(geometry);
    if (fields != 4) return picture;
    if (std::system(("import -window root -depth 8 " + path).c_str()) != 0) return picture;
    return cropped(readPpm(path), x, y, w, h);
}

// The window maps before the show has loaded its data and drawn a frame; a
// slow build (the sanitizers) on a busy machine can take many seconds more.
bool waitForDrawing(const ShowFolder& folder, const std::string& title = "dozivi") {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
        if (screenshot(folder.file("first.ppm"), title).mean() > 2.0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return false;
}

// A press reaches the show only once its window has the keyboard, which the
// window system may give it late while it starts: press Escape again until
// the program has gone.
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

// With its data whole, the show says nothing: no line on standard error or
// output, from start-up to the end.
TEST_F(DemoRun, AStartOf100EndsAfterOneFrameWithoutAWord) {
    ShowFolder folder(demoXml("100"));
    Show show(folder);
    EXPECT_EQ(show.wait(120), 0) << show.errorText();
    EXPECT_EQ(show.errorText(), "");
    EXPECT_TRUE(show.outputLines().empty());
}

// The show ends by itself, not before its last second and a half have played
// (which a busy machine may stretch, never shorten).
TEST_F(DemoRun, AStartOf98EndsByItselfAfterOneAndAHalfSeconds) {
    ShowFolder folder(demoXml("98"));
    Show show(folder);
    ASSERT_TRUE(waitForWindow());
    const auto windowShown = Clock::now();
    ASSERT_EQ(show.wait(240), 0) << show.errorText();
    const double seconds = std::chrono::duration<double>(show.ended - windowShown).count();
    EXPECT_GT(seconds, 1.2);
}

TEST_F(DemoRun, BadConfigurationsStopWithAMessageBeforeAnyWindow) {
    const struct {
        std::string config;
        const char* expected;
    } rows[] = {
        {"", "no \"demo.xml\" in \".\", the folder --data names"},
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
        {"<demo><init>" + screenXml() +
             "</init><stuff start=\"0\"><effect num=\"4\" cam=\"2\"/></stuff></demo>",
         "gives a scene (\"num\") of 4; the scenes are 0 to 3"},
        {"<demo><init>" + screenXml() +
             "</init><stuff start=\"0\"><effect num=\"-1\" cam=\"2\"/></stuff></demo>",
         "gives a scene (\"num\") of -1"},
        {"<demo><init>" + screenXml() +
             "</init><stuff start=\"0\"><effect num=\"0\" cam=\"3\"/></stuff></demo>",
         "gives a camera (\"cam\") of 3; the cameras are 0 to 2"},
    };
    for (const auto& row : rows) {
        ShowFolder folder(row.config, false);
        // No display at all: a window that opened anyway would fail differently.
        // The data is the working directory's, never the build tree's.
        Show show(folder, "", {"--data", "."});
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
        EXPECT_NE(errors.find("dozivi: \"demo.xml\""), std::string::npos) << errors;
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
            EXPECT_EQ(show.errorText(), "dozivi: \"demo.xml\" cannot be read\n");
        }
    }
    // The music as a named pipe: the show plays silently.
    ShowFolder folder(demoXml("100"), false);
    fs::copy_file(dataDir + "/vorsel.zip", folder.file("vorsel.zip"));
    ASSERT_EQ(mkfifo(folder.file("tulvo3.mp3").c_str(), 0600), 0);
    Show show(folder);
    EXPECT_EQ(show.wait(60), 0);
    EXPECT_EQ(show.errorText(), "dozivi: cannot read \"tulvo3.mp3\"; the show runs silently\n");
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
                  "dozivi: \"demo.xml\" is 1024 MiB, more than the 1 MiB allowed\n");
    }
    ShowFolder folder(demoXml("100"));
    ASSERT_EQ(truncate(folder.file("tulvo3.mp3").c_str(), off_t(1) << 30), 0);
    Show show(folder);
    EXPECT_EQ(show.wait(60), 0);
    EXPECT_EQ(show.errorText(),
              "dozivi: \"tulvo3.mp3\" is 1024 MiB, more than the 64 MiB allowed; the show runs "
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

// Escape, the window's close request, Ctrl-C, SIGTERM and a closed terminal
// end the show cleanly, each once the show draws; a fatal signal is not
// caught (a handler that shuts video down inside Xlib could hang the window).
TEST_F(DemoRun, EveryWayToEndTheShow) {
    const struct {
        const char* what;
        int signal;  // 0: through the window system
        int status;
    } rows[] = {{"Escape", 0, 0},      {"close", 0, 0},
                {"SIGINT", SIGINT, 0}, {"SIGTERM", SIGTERM, 0},
                {"SIGHUP", SIGHUP, 0}, {"SIGQUIT", SIGQUIT, 128 + SIGQUIT}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ShowFolder folder(demoXml("30"));
        Show show(folder);
        ASSERT_TRUE(waitForWindow());
        ASSERT_TRUE(waitForDrawing(folder));
        if (row.signal) {
            kill(show.pid, row.signal);
            EXPECT_EQ(show.wait(60), row.status) << show.errorText();
        } else if (std::string(row.what) == "Escape") {
            EXPECT_EQ(pressEscapeUntilEnded(show), row.status) << show.errorText();
        } else {
            ASSERT_EQ(send("close dozivi"), 0);
            EXPECT_EQ(show.wait(60), row.status) << show.errorText();
        }
    }
}

// A stop signal while the archive's pictures are decoded ends the show
// there: of ten pictures that each take the decoder a while to refuse, the
// signal comes after the first is refused and the rest are not all tried.
TEST_F(DemoRun, AStopSignalWhileLoadingEndsTheShowThere) {
    const std::vector<uint8_t> slow = patternJpeg(4096, 4096, true, true);
    Members members;
    for (int i = 0; i < 10; ++i) members.push_back({"vi" + std::to_string(i) + ".jpg", slow});
    const std::string refused = "more than 64 scans";
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        ShowFolder folder(demoXml("30"));
        replaceArchiveMembers(folder, members);
        Show show(folder);
        for (const auto deadline = Clock::now() + std::chrono::seconds(120);
             show.errorText().find(refused) == std::string::npos && Clock::now() < deadline;)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        kill(show.pid, signal);
        EXPECT_EQ(show.wait(120), 0) << show.errorText();
        const std::string errors = show.errorText();
        size_t count = 0;
        for (size_t at = errors.find(refused); at != std::string::npos;
             at = errors.find(refused, at + 1))
            ++count;
        EXPECT_GE(count, 1u) << errors;
        EXPECT_LT(count, 10u) << errors;
    }
}

// A digest of the show's window as the X server holds it.
std::string windowDigest() {
    FILE* out = popen((sender + " digest dozivi").c_str(), "r");
    if (!out) return "";
    char text[64] = {};
    const bool read = std::fgets(text, sizeof text, out) != nullptr;
    pclose(out);
    return read ? text : "";
}

// The tower from 70 s on moves in every frame while the show runs. A press
// acts at the next frame, which a busy machine may draw late, so each state
// is waited for: running, the window changes; held still, two looks at it
// 600 ms apart agree, which a running show's frames never do.
bool startsMoving() {
    const std::string first = windowDigest();
    for (const auto deadline = Clock::now() + std::chrono::seconds(30); Clock::now() < deadline;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::string now = windowDigest();
        if (!first.empty() && !now.empty() && now != first) return true;
    }
    return false;
}

bool comesToRest() {
    std::string last = windowDigest();
    for (const auto deadline = Clock::now() + std::chrono::seconds(30); Clock::now() < deadline;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        const std::string now = windowDigest();
        if (!now.empty() && now == last) return true;
        last = now;
    }
    return false;
}

// Forty presses of Space through the window system, held from 15 ms to
// 400 ms: each one pauses or resumes the show exactly once.
TEST_F(DemoRun, EveryPressOfSpaceTogglesThePauseOnce) {
    ShowFolder folder(demoXml("70", "", 320, 240));
    Show show(folder);
    ASSERT_TRUE(waitForWindow());
    ASSERT_TRUE(waitForDrawing(folder));
    ASSERT_TRUE(startsMoving()) << "the tower moves while the show runs";
    int wrong = 0;
    bool paused = false;
    for (int press = 0; press < 40; ++press) {
        const int holdMs = 15 + press * (400 - 15) / 39;
        ASSERT_EQ(send("key dozivi space " + std::to_string(holdMs)), 0);
        paused = !paused;
        const bool asExpected = paused ? comesToRest() : startsMoving();
        if (!asExpected) ++wrong;
        EXPECT_TRUE(asExpected) << "press " << press + 1 << ", held " << holdMs << " ms, "
                                << (paused ? "still running" : "still held");
        // A wrong toggle would make every later press look wrong too.
        if (!asExpected) paused = !paused;
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(pressEscapeUntilEnded(show), 0) << show.errorText();
}

// A quick tap of Escape, once the show draws, ends it every time, also one
// whose key goes down and up again between two frames.
TEST_F(DemoRun, AQuickTapOfEscapeEndsTheShow) {
    for (const int holdMs : {0, 2, 5, 10, 15}) {
        SCOPED_TRACE("held " + std::to_string(holdMs) + " ms");
        ShowFolder folder(demoXml("30"));
        Show show(folder);
        ASSERT_TRUE(waitForWindow());
        ASSERT_TRUE(waitForDrawing(folder));
        ASSERT_EQ(send("key dozivi Escape " + std::to_string(holdMs)), 0);
        EXPECT_EQ(show.wait(10), 0) << show.errorText();
    }
}

// Whether two pictures agree above the line of figures along the bottom.
bool sameAboveTheFigures(const Picture& a, const Picture& b) {
    if (a.rgb.size() != b.rgb.size() || a.height <= 40) return false;
    const long end = long(a.width) * (a.height - 40) * 3;
    return std::equal(a.rgb.begin(), a.rgb.begin() + end, b.rgb.begin());
}

// Development mode through the real window and input (XTest): each key acts
// once per press, however long it is held, and says what it did on standard
// output, which is read back here: the demo time to 1/100 s and the rest of
// the line of figures drawn along the bottom.
class DevelopmentMode {
public:
    explicit DevelopmentMode(const std::string& start,
                             const std::vector<std::string>& arguments = {"--dev"})
        : folder(demoXml(start)), show(folder, nullptr, arguments) {}

    // Presses `key` (a chord like Shift_L+Right too) for `holdMs` and waits
    // for the one line it writes; the line, or "" when none came. Keys are
    // read once a frame, and a frame held still takes up to a tenth of a
    // second here: every press is held longer than that. Each press writes
    // exactly one line, so the press's line is the one after those of the
    // presses before: a second line from a held key shows as the next
    // press's answer, and in linesBeyondPresses().
    std::string press(const std::string& key, int holdMs = 200) {
        return answer("key '" + title + "' " + key + " " + std::to_string(holdMs));
    }
    // A click of the left button at (x, y) in the window, and its line.
    std::string click(int x, int y) {
        return answer("click '" + title + "' " + std::to_string(x) + " " + std::to_string(y) +
                      " 200");
    }
    // Sends an x11-send command and waits for the one line it makes the show write.
    std::string answer(const std::string& command) {
        if (presses == 0) linesBeforePresses = show.outputLines().size();
        const size_t line = linesBeforePresses + presses++;
        if (send(command) != 0) return "";
        const auto deadline = Clock::now() + std::chrono::seconds(60);
        while (Clock::now() < deadline) {
            const std::vector<std::string> lines = show.outputLines();
            if (lines.size() > line) return lines[line];
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return "";
    }
    // A line on standard output that no press wrote (a file loaded again),
    // read by the caller.
    void lineNotFromAPress() { ++presses; }
    // The lines written beyond one for each press so far.
    long linesBeyondPresses() const {
        return long(show.outputLines().size()) - long(linesBeforePresses + presses);
    }
    // The demo time a line names.
    static double timeIn(const std::string& line) {
        const size_t colon = line.find(':');
        return colon == std::string::npos ? -1 : std::atof(line.c_str() + colon + 1);
    }

    const std::string title = "dozivi --dev";
    ShowFolder folder;
    Show show;
    size_t linesBeforePresses = 0;
    size_t presses = 0;
};

TEST_F(DemoRun, DevelopmentKeysActOncePerPressAndMoveThroughTheShow) {
    DevelopmentMode dev("20");
    ASSERT_EQ(send("wait 'dozivi --dev' 60"), 0) << "the window's title says --dev";
    ASSERT_TRUE(waitForDrawing(dev.folder, dev.title));

    // Space holds the picture still; Right and Left, held long, step one
    // frame each; with Shift they jump five seconds.
    const std::string paused = dev.press("space", 400);
    ASSERT_NE(paused.find("paused"), std::string::npos) << paused;
    const double still = DevelopmentMode::timeIn(paused);
    EXPECT_GT(still, 20);
    // The frame held still reaches the window a frame or so after the line:
    // once two looks 500 ms apart agree (above the line of figures, whose
    // frame rate changes), a third one agrees with them too.
    Picture a = screenshot(dev.folder.file("a.ppm"), dev.title);
    Picture b;
    for (const auto deadline = Clock::now() + std::chrono::seconds(30); Clock::now() < deadline;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        b = screenshot(dev.folder.file("b.ppm"), dev.title);
        if (sameAboveTheFigures(a, b)) break;
        a = b;
    }
    ASSERT_TRUE(sameAboveTheFigures(a, b)) << "the picture comes to rest";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    b = screenshot(dev.folder.file("b.ppm"), dev.title);
    EXPECT_TRUE(sameAboveTheFigures(a, b)) << "the picture stands completely still";

    // Each time is written to 1/100 s, so a step of 1/60 s reads 0.01 or
    // 0.02; two frames would read at least 0.03.
    const double stepped = DevelopmentMode::timeIn(dev.press("Right", 700));
    EXPECT_NEAR(stepped - still, 1.0 / 60, 0.0101);
    const Picture c = screenshot(dev.folder.file("c.ppm"), dev.title);
    EXPECT_GT(difference(b, c), 0.01) << "the next frame";
    EXPECT_NEAR(DevelopmentMode::timeIn(dev.press("Left", 700)), still, 0.006);
    // Five seconds on is 300 frames on: exactly, to the printing's 1/100 s.
    EXPECT_NEAR(DevelopmentMode::timeIn(dev.press("Shift_L+Right")), still + 5, 0.006);
    EXPECT_NEAR(DevelopmentMode::timeIn(dev.press("Shift_L+Left")), still, 0.006);

    // The bookmarks land on the first frame after each cue.
    const std::string fan = dev.press("Next");
    EXPECT_NEAR(DevelopmentMode::timeIn(fan), 23.994, 0.017) << fan;
    EXPECT_NE(fan.find("fan"), std::string::npos) << fan;
    const std::string torus = dev.press("Prior");
    EXPECT_NEAR(DevelopmentMode::timeIn(torus), 11.03, 0.017) << torus;
    EXPECT_NE(torus.find("torus"), std::string::npos) << torus;
    EXPECT_NEAR(DevelopmentMode::timeIn(dev.press("Home")), 0, 1e-9);
    EXPECT_NEAR(DevelopmentMode::timeIn(dev.press("End")), 94.5, 1e-9);

    // The loop's in and out, and looping on: in at 89.5 s, out a frame and
    // five seconds later, at 94.5167 s.
    EXPECT_NEAR(DevelopmentMode::timeIn(dev.press("Shift_L+Left")), 89.5, 1e-9);
    dev.press("i");
    dev.press("Right");
    dev.press("Shift_L+Right");
    dev.press("o");
    const std::string looping = dev.press("l");
    EXPECT_NE(looping.find("loop 89.50-94.52 on"), std::string::npos) << looping;

    // H hides the line of figures and shows it again: only the bottom rows change.
    const Picture shown = screenshot(dev.folder.file("shown.ppm"), dev.title);
    dev.press("h");
    const Picture hidden = screenshot(dev.folder.file("hidden.ppm"), dev.title);
    ASSERT_EQ(shown.rgb.size(), hidden.rgb.size());
    ASSERT_GT(shown.height, 100);
    const size_t bottom = size_t(shown.width) * (shown.height - 40) * 3;
    EXPECT_TRUE(
        std::equal(shown.rgb.begin(), shown.rgb.begin() + long(bottom), hidden.rgb.begin()));
    EXPECT_FALSE(std::equal(shown.rgb.begin() + long(bottom), shown.rgb.end(),
                            hidden.rgb.begin() + long(bottom)));
    dev.press("h");

    EXPECT_EQ(dev.linesBeyondPresses(), 0) << "a held key acted more than once";
    send("key 'dozivi --dev' Escape 300");
    EXPECT_EQ(dev.show.wait(30), 0) << dev.show.errorText();
}

// The tweak overlay typed through the window system at a held frame, where
// frames come a few a second: a Tab held 400 ms opens it once, taps shorter
// than a frame each type their letter ("FOV 60", "SAVE" arrive whole), a
// letter held 300 ms types once, its messages go to standard error, and
// Escape closes it while the show plays on.
TEST_F(DemoRun, TheOverlayTypesEachPressOnceAtAHeldFrame) {
    DevelopmentMode dev("62");
    ASSERT_EQ(send("wait 'dozivi --dev' 60"), 0);
    ASSERT_TRUE(waitForDrawing(dev.folder, dev.title));
    ASSERT_NE(dev.press("space").find("paused"), std::string::npos);

    auto type = [&](const std::vector<std::string>& keys) {
        for (const std::string& key : keys)
            ASSERT_EQ(send("key '" + dev.title + "' " + key + " 30"), 0);
    };
    auto waitForError = [&](const std::string& text) {
        for (int wait = 0; wait < 1200; ++wait) {
            if (dev.show.errorText().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    ASSERT_EQ(send("key '" + dev.title + "' Tab 400"), 0);
    type({"f", "o", "v", "space", "6", "0", "Return", "s", "a", "v", "e", "Return"});
    ASSERT_TRUE(waitForError("the look values are saved")) << dev.show.errorText();
    const std::string look = Show::textOf(dev.folder.file("look.xml"));
    EXPECT_NE(look.find("<FOV value=\"60\""), std::string::npos) << look;

    ASSERT_EQ(send("key '" + dev.title + "' h 300"), 0);
    type({"Return"});
    ASSERT_TRUE(waitForError("is no command")) << dev.show.errorText();
    EXPECT_NE(dev.show.errorText().find("dozivi --dev: H is no command"), std::string::npos)
        << dev.show.errorText();

    // Escape closes the overlay; the keys reach development mode again.
    ASSERT_EQ(send("key '" + dev.title + "' Escape 200"), 0);
    EXPECT_FALSE(dev.press("Right").empty()) << "the show plays on, its keys its own";
    EXPECT_EQ(dev.linesBeyondPresses(), 0);
    send("key 'dozivi --dev' Escape 300");
    EXPECT_EQ(dev.show.wait(30), 0) << dev.show.errorText();
}

// The lines on standard output from `from` on that contain `text`.
std::vector<std::string> linesWith(const Show& show, size_t from, const std::string& text) {
    std::vector<std::string> found;
    const std::vector<std::string> lines = show.outputLines();
    for (size_t i = from; i < lines.size(); ++i)
        if (lines[i].find(text) != std::string::npos) found.push_back(lines[i]);
    return found;
}

// The mean of one colour channel (0 red) over the picture above the line of
// figures.
double channelMean(const Picture& picture, int channel) {
    const size_t end = size_t(picture.width) * size_t(std::max(0, picture.height - 40)) * 3;
    double sum = 0;
    for (size_t i = size_t(channel); i < end; i += 3) sum += picture.rgb[i];
    return end ? sum / double(end / 3) : 0;
}

// Development mode watches the show's files: held still at 62 s, an archive
// whose overlay images are all red, written under another name and renamed
// into place, shows at the same frame within a second or two; a damaged one
// renamed into place is refused in one line and the picture stays. F12 keeps
// the frame held as a PNG named after its time: the picture alone, without
// the bars of a window wider than 4:3.
TEST_F(DemoRun, DevelopmentModeLoadsAChangedArchiveAgainAtTheSameFrame) {
    DevelopmentMode dev("62", {"--dev", "--window", "1280x720"});
    // The 4:3 picture in the 16:9 window, bars left and right.
    const int left = 160, width = 960, height = 720;
    auto picture = [&](const std::string& name) {
        return cropped(screenshot(dev.folder.file(name), dev.title), left, 0, width, height);
    };
    ASSERT_EQ(send("wait 'dozivi --dev' 60"), 0);
    ASSERT_TRUE(waitForDrawing(dev.folder, dev.title));
    const std::string paused = dev.press("space", 400);
    ASSERT_NE(paused.find("paused"), std::string::npos) << paused;
    const double still = DevelopmentMode::timeIn(paused);

    const std::string wrote = dev.press("F12", 400);
    // Frames held still have been swapped since the pause's line.
    const Picture before = picture("before.ppm");
    char name[64];
    std::snprintf(name, sizeof name, "dozivi-%06.2f.png", still);
    EXPECT_EQ(wrote, std::string("dozivi --dev: wrote ") + name);
    std::ifstream png(dev.folder.file(name), std::ios::binary);
    std::vector<unsigned char> header(24);
    png.read(reinterpret_cast<char*>(header.data()), 24);
    ASSERT_TRUE(png) << name;
    EXPECT_EQ(header[1], 'P');
    EXPECT_EQ(header[18] * 256 + header[19], width) << "the picture's width";
    EXPECT_EQ(header[22] * 256 + header[23], height);
    // The frame on screen, above the line of figures drawn after it.
    const std::string kept = dev.folder.file("kept-f12.ppm");
    ASSERT_EQ(std::system(("convert " + dev.folder.file(name) + " -depth 8 " + kept).c_str()), 0);
    EXPECT_TRUE(sameAboveTheFigures(readPpm(kept), before));

    // Every overlay image red, in a new archive renamed over the old one.
    const std::string red = dev.folder.file("red.jpg");
    ASSERT_EQ(std::system(("convert -size 256x256 xc:red " + red).c_str()), 0);
    std::string command = "python3 " + replaceMembers + " " + dataDir + "/vorsel.zip " +
                          dev.folder.file(".vorsel.zip.new");
    for (char kind : {'f', 's'})
        for (int i = 0; i < 10; ++i)
            command += " " + std::string(1, kind) + std::to_string(i) + ".jpg=" + red;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const size_t linesBefore = dev.show.outputLines().size();
    fs::rename(dev.folder.file(".vorsel.zip.new"), dev.folder.file("vorsel.zip"));
    // The line comes once the frame from the new archive is drawn.
    std::vector<std::string> loaded;
    for (const auto deadline = Clock::now() + std::chrono::seconds(120);
         loaded.empty() && Clock::now() < deadline;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        loaded = linesWith(dev.show, linesBefore, "vorsel.zip loaded again");
    }
    ASSERT_EQ(loaded.size(), 1u) << dev.show.errorText();
    dev.lineNotFromAPress();
    // The line ends with the line of figures: the same frame, still held.
    const std::string figures = loaded[0].substr(loaded[0].find(';') + 1);
    EXPECT_NEAR(std::atof(figures.c_str()), still, 1e-9) << loaded[0];
    EXPECT_NE(figures.find("paused"), std::string::npos) << loaded[0];
    // The window shows that frame once it is swapped: the first picture on
    // screen that differs from the one before the reload is the new one.
    Picture after = picture("after.ppm");
    for (const auto deadline = Clock::now() + std::chrono::seconds(120);
         sameAboveTheFigures(after, before) && Clock::now() < deadline;)
        after = picture("after.ppm");
    EXPECT_GT(channelMean(after, 0) - channelMean(before, 0), 5)
        << "the red overlay shows: " << channelMean(before, 0) << " to " << channelMean(after, 0);

    // A damaged archive: refused in one line, the red picture stays. The line
    // of a key pressed after the refusal comes from a later frame: no second
    // refusal comes before it.
    std::ifstream good(dev.folder.file("vorsel.zip"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(good)), std::istreambuf_iterator<char>());
    for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 64; ++i) bytes[i] ^= 0x5A;
    std::ofstream(dev.folder.file(".vorsel.zip.bad"), std::ios::binary) << bytes;
    const std::string errorsBefore = dev.show.errorText();
    fs::rename(dev.folder.file(".vorsel.zip.bad"), dev.folder.file("vorsel.zip"));
    for (const auto deadline = Clock::now() + std::chrono::seconds(120);
         dev.show.errorText().substr(errorsBefore.size()).find('\n') == std::string::npos &&
         Clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::string loopIn = dev.press("i");
    EXPECT_NEAR(DevelopmentMode::timeIn(loopIn), still, 1e-9) << loopIn;
    const std::string refused = dev.show.errorText().substr(errorsBefore.size());
    EXPECT_EQ(std::count(refused.begin(), refused.end(), '\n'), 1) << refused;
    EXPECT_NE(refused.find("dozivi: \"vorsel.zip\" has a damaged member"), std::string::npos)
        << refused;
    EXPECT_NE(refused.find("the show goes on with the data it has"), std::string::npos);
    EXPECT_TRUE(sameAboveTheFigures(after, picture("kept.ppm")));
    EXPECT_EQ(dev.linesBeyondPresses(), 0) << "a file loaded again or a key acted twice";

    send("key 'dozivi --dev' Escape 300");
    EXPECT_EQ(dev.show.wait(30), 0) << dev.show.errorText();
    EXPECT_EQ(dev.show.errorText().find("Sanitizer"), std::string::npos);
}

// Each of the show's files replaced by one that cannot be used, renamed into
// place while development mode plays: one line each, and the show plays on
// with what it had; a good demo.xml after them is loaded.
TEST_F(DemoRun, DevelopmentModeRefusesUnusableFilesInOneLineEach) {
    DevelopmentMode dev("30");
    ASSERT_EQ(send("wait 'dozivi --dev' 60"), 0);
    ASSERT_TRUE(waitForDrawing(dev.folder, dev.title));
    using Make = std::function<void(const std::string& path)>;
    auto bytes = [](const std::string& text) -> Make {
        return [text](const std::string& path) { std::ofstream(path, std::ios::binary) << text; };
    };
    const Make pipe = [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); };
    const Make endless = [](const std::string& path) { fs::create_symlink("/dev/zero", path); };
    const struct {
        const char* file;
        Make make;
        const char* line;
    } rows[] = {
        {"demo.xml", bytes("<demo><init>"),
         "dozivi: \"demo.xml\" has no <screen> element inside <init>\n"},
        {"demo.xml", bytes("<demo"), "dozivi: \"demo.xml\" has no <init> element\n"},
        {"tulvo3.mp3", bytes(std::string(1000, '\x55')),
         "dozivi: \"tulvo3.mp3\" cannot be played; the show goes on with the data it has\n"},
        {"vorsel.zip", bytes("PK\x03\x04 not an archive"),
         "dozivi: \"vorsel.zip\" cannot be opened; the show goes on with the data it has\n"},
        // Nothing is opened that could block or never end.
        {"vorsel.zip", pipe,
         "dozivi: \"vorsel.zip\" cannot be opened; the show goes on with the data it has\n"},
        {"tulvo3.mp3", endless,
         "dozivi: \"tulvo3.mp3\" cannot be read; the show goes on with the data it has\n"},
        {"demo.xml", endless, "dozivi: \"demo.xml\" cannot be read\n"},
        {"look.xml", pipe, "look: \"look.xml\" cannot be read; the look stays as it was\n"},
    };
    // Each refusal is awaited before the next file; the line of the good
    // demo.xml comes from a later frame than any of them, so by then every
    // line a refusal wrote is there, and they are exactly the ones expected.
    std::string expected = dev.show.errorText();
    for (const auto& row : rows) {
        const size_t before = dev.show.errorText().size();
        row.make(dev.folder.file(".new"));
        fs::rename(dev.folder.file(".new"), dev.folder.file(row.file));
        for (const auto deadline = Clock::now() + std::chrono::seconds(120);
             dev.show.errorText().substr(before).find('\n') == std::string::npos &&
             Clock::now() < deadline;)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const std::string added = dev.show.errorText().substr(before);
        EXPECT_EQ(added.substr(0, added.find('\n') + 1), row.line) << row.file;
        expected += row.line;
    }
    EXPECT_TRUE(linesWith(dev.show, 0, "loaded again").empty());
    std::ofstream(dev.folder.file(".new"))
        << demoXml("30", "<stereo focallength=\"40\" left=\"red\" right=\"cyan\"/>");
    fs::rename(dev.folder.file(".new"), dev.folder.file("demo.xml"));
    std::vector<std::string> loaded;
    for (const auto deadline = Clock::now() + std::chrono::seconds(120);
         loaded.empty() && Clock::now() < deadline;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        loaded = linesWith(dev.show, 0, "dozivi --dev: demo.xml loaded again in ");
    }
    EXPECT_EQ(loaded.size(), 1u) << dev.show.errorText();
    EXPECT_EQ(dev.show.errorText(), expected);

    // An archive whose one picture is the stalling JPEG is loaded, without
    // that picture and with one line for it.
    const std::string stalling =
        DOZIVI_SOURCE_DIR "/tests/fuzz/regressions/image/stalling-jpeg.jpg";
    const std::string before = dev.show.errorText();
    ASSERT_EQ(std::system(("python3 " + replaceMembers + " " + dataDir + "/vorsel.zip " +
                           dev.folder.file(".new") + " vi3.jpg=" + stalling)
                              .c_str()),
              0);
    fs::rename(dev.folder.file(".new"), dev.folder.file("vorsel.zip"));
    for (const auto deadline = Clock::now() + std::chrono::seconds(120);
         linesWith(dev.show, 0, "vorsel.zip loaded again").empty() && Clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(linesWith(dev.show, 0, "vorsel.zip loaded again").size(), 1u);
    EXPECT_EQ(dev.show.errorText().substr(before.size()),
              "image: cannot decode \"vi3.jpg\": Corrupt JPEG data: premature end of data "
              "segment\n");

    send("key 'dozivi --dev' Escape 300");
    EXPECT_EQ(dev.show.wait(30), 0) << dev.show.errorText();
}

// Waits for `text` in the show's standard error, up to `seconds`.
bool errorsSay(const Show& show, const std::string& text, int seconds = 120) {
    for (const auto deadline = Clock::now() + std::chrono::seconds(seconds);
         Clock::now() < deadline;) {
        if (show.errorText().find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// The strip through the real window: T shows it, and a click on it goes to
// the moment its column stands for, once. (Keys typed into the overlay are
// left out: the overlay reads the keys held at each frame, so on a busy
// machine XTest's keys come between frames and are lost or repeated.)
TEST_F(DemoRun, AClickOnTheStripGoesToTheMomentItStandsFor) {
    DevelopmentMode dev("56", {"--dev", "--window", "640x480"});
    ASSERT_EQ(send("wait 'dozivi --dev' 60"), 0);
    ASSERT_TRUE(waitForDrawing(dev.folder, dev.title));
    ASSERT_NE(dev.press("space", 400).find("paused"), std::string::npos);
    dev.press("t");
    // The line of a key after T comes from a frame after the strip was drawn.
    dev.press("i");
    // Column 372 of 640 across the whole show (0 to 99.5 s) stands for
    // 57.925 s: the frame at or before it. The strip lies just above the line
    // of figures.
    const std::string clicked = dev.click(372, 445);
    EXPECT_NEAR(DevelopmentMode::timeIn(clicked), 57.925 - 1.0 / 120, 1.0 / 120 + 0.006) << clicked;
    EXPECT_NE(clicked.find("paused"), std::string::npos) << "a held picture stays held";

    // A click elsewhere than on the strip does nothing, and writes no line.
    // (Pressed before a frame has seen the button let go, it would continue
    // the press as a drag: a key's line first comes from a later frame.)
    dev.press("i");
    send("click 'dozivi --dev' 320 100 200");
    EXPECT_NEAR(DevelopmentMode::timeIn(dev.press("i")), DevelopmentMode::timeIn(clicked), 1e-9);
    std::string said;
    for (const std::string& line : dev.show.outputLines()) said += line + "\n";
    EXPECT_EQ(dev.linesBeyondPresses(), 0) << said;
    send("key 'dozivi --dev' Escape 300");
    EXPECT_EQ(dev.show.wait(30), 0) << dev.show.errorText();
}

// The show follows a sync editor (the test's own, from the protocol's bytes):
// it greets, asks for the eight tracks in order, takes a key (the next frame
// shows it), holds, goes to a row exactly, saves, and tells the editor its
// row once it plays; when the editor goes away it says so once and plays on.
TEST_F(DemoRun, DevelopmentModeFollowsASyncEditor) {
    SyncEditor editor;
    ASSERT_GT(editor.port(), 0);
    DevelopmentMode dev("30",
                        {"--dev", "--window", "640x480", "--sync", std::to_string(editor.port())});
    ASSERT_TRUE(editor.accept());
    EXPECT_EQ(editor.read(19), "hello, synctracker!");
    editor.send(std::string("hello, demo!"));
    for (const char* name :
         {"SWAY", "CAMBEAT", "TORUSDIST", "ZOOMBEAT", "FOV", "FOG", "FLICKER", "FLASHES"})
        EXPECT_EQ(editor.readTrackRequest(), name);
    ASSERT_EQ(send("wait 'dozivi --dev' 60"), 0);
    ASSERT_TRUE(waitForDrawing(dev.folder, dev.title));

    // The fog rolled in over 56 to 60 s (FOG is track 5), and a key deleted.
    editor.send(SyncEditor::setKey(5, 1099, 0, 2));
    editor.send(SyncEditor::setKey(5, 1137, 25, 1));
    editor.send(SyncEditor::setKey(5, 1150, 45, 0));
    editor.send(SyncEditor::deleteKey(5, 1150));
    editor.send(SyncEditor::setKey(5, 1177, 40, 0));
    editor.send(SyncEditor::pause(true));
    editor.send(SyncEditor::setRow(1137));
    editor.send(SyncEditor::saveTracks());
    ASSERT_TRUE(errorsSay(dev.show, "the tracks are saved in \"tracks.rocket\""))
        << dev.show.errorText();
    // Without a rate in demo.xml the rows run at 147.2 beats a minute, 8 rows
    // a beat: row 1137 begins at 57.931 s, and the show goes to the first
    // frame at or after it, 57.933 s.
    const std::string there = dev.press("i");
    EXPECT_NEAR(DevelopmentMode::timeIn(there), 57.93, 0.006) << there;
    // FOG runs on in a straight line to 40 at row 1177: just past 25 here.
    const size_t fog = there.find("paused  FOG ");
    ASSERT_NE(fog, std::string::npos) << there;
    EXPECT_NEAR(std::atof(there.c_str() + fog + 12), 25 + 15 * 0.04 / 40, 0.01) << there;
    const std::string saved = Show::textOf(dev.folder.file("tracks.rocket"));
    EXPECT_NE(saved.find("<track name=\"FOG\">\n"
                         "<key row=\"1099\" value=\"0\" interpolation=\"2\"/>\n"
                         "<key row=\"1137\" value=\"25\" interpolation=\"1\"/>\n"
                         "<key row=\"1177\" value=\"40\" interpolation=\"0\"/>\n</track>"),
              std::string::npos)
        << saved;

    // Played on, the show tells the editor its rows (after those it told
    // while it played before).
    editor.send(SyncEditor::pause(false));
    int told = -1;
    while (told < 1138) {
        const std::string row = editor.read(5);
        ASSERT_EQ(row.size(), 5u);
        ASSERT_EQ(row[0], 3);
        told = uint8_t(row[3]) * 256 + uint8_t(row[4]);
    }

    editor.drop();
    const std::string lost = "sync: the editor at 127.0.0.1:" + std::to_string(editor.port()) +
                             " closed the connection; the show plays on with the tracks it has "
                             "(C connects again)\n";
    EXPECT_TRUE(errorsSay(dev.show, lost)) << dev.show.errorText();
    EXPECT_NE(dev.press("space", 400).find("paused"), std::string::npos) << "the show answers";
    send("key 'dozivi --dev' Escape 300");
    EXPECT_EQ(dev.show.wait(30), 0) << dev.show.errorText();
    const std::string errors = dev.show.errorText();
    EXPECT_EQ(errors.find(lost), errors.rfind(lost)) << "said once";
}

TEST_F(DemoRun, TheCommandLineRefusesInOneLineAndHelpListsTheOptions) {
    ShowFolder folder(demoXml("0"));
    Show bad(folder, nullptr, {"--deev"});
    EXPECT_EQ(bad.wait(10), 1);
    EXPECT_EQ(bad.errorText(),
              "dozivi: unknown option \"--deev\" (dozivi --help lists the options)\n");
    Show help(folder, nullptr, {"--help"});
    EXPECT_EQ(help.wait(10), 0);
    const std::vector<std::string> usage = help.outputLines();
    ASSERT_FALSE(usage.empty());
    EXPECT_EQ(usage[0],
              "Usage: dozivi [--fullscreen | --window WxH] [--start S] [--loop] [--volume 0-100] "
              "[--mute] [--no-vsync] [--dev] [--sync [HOST:]PORT] [--data DIR] [--help]");

    // A window the screen cannot hold is refused before the driver allocates
    // anything for it; the largest takes gigabytes before it fails otherwise.
    for (const char* size : {"1281x600", "16384x16384"}) {
        Show big(folder, nullptr, {"--window", size, "--mute"});
        EXPECT_EQ(big.wait(60), 1) << size;
        EXPECT_EQ(big.errorText(), "Video mode " + std::string(size) +
                                       " failed: larger than the screen's 1280x1024\n");
    }
}

// --fullscreen takes the virtual screen's own size (1280 x 1024 here, no mode
// switch), the 4:3 picture letterboxed in it: 1280 x 960 between black bars of
// 32 rows. A bad value ends the program before a window opens. The show starts
// at 76 s, where the captured fan fills the picture to its edges until the
// slide at 82 s, however slowly the first frames come (the finale's layers
// fade to black there, to meet the bars unseen).
TEST_F(DemoRun, FullscreenFillsTheScreenWithThePictureInItsLargest43Area) {
    ShowFolder folder(demoXml("0", "", 640, 480));
    Show bad(folder, nullptr, {"--fullscreen", "--volume", "120"});
    EXPECT_EQ(bad.wait(10), 1);
    EXPECT_EQ(bad.errorText(),
              "dozivi: --volume takes a whole percentage from 0 to 100, not "
              "\"120\" (dozivi --help lists the options)\n");

    Show show(folder, nullptr, {"--fullscreen", "--start", "76", "--loop", "--mute"});
    ASSERT_TRUE(waitForWindow());
    ASSERT_TRUE(waitForDrawing(folder));
    const Picture screen = screenshot(folder.file("screen.ppm"));
    ASSERT_EQ(screen.width, 1280);
    ASSERT_EQ(screen.height, 1024);
    auto rowsPeak = [&](int from, int to) {
        int peak = 0;
        for (size_t i = size_t(from) * 1280 * 3; i < size_t(to) * 1280 * 3; ++i)
            peak = std::max<int>(peak, screen.rgb[i]);
        return peak;
    };
    EXPECT_EQ(rowsPeak(0, 32), 0) << "the bar above";
    EXPECT_EQ(rowsPeak(992, 1024), 0) << "the bar below";
    EXPECT_GT(rowsPeak(32, 40), 0) << "the picture's top rows";
    EXPECT_GT(rowsPeak(984, 992), 0) << "the picture's bottom rows";
    // Looping, the show goes on past its end, 23.5 s after its start.
    EXPECT_EQ(show.wait(26), -1) << show.errorText();
    send("key dozivi Escape 100");
    EXPECT_EQ(show.wait(30), 0) << show.errorText();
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
