// dozivi-capture itself with the show's data, under the test display, at a
// small size and over short ranges: refusals, the file it writes, the picture
// and the music together at the 68 s cut, repeatability, an interrupted run,
// and the stills mode.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "clock/FrameTime.h"
#include "demo/LookTracks.h"
#include "demo/LookValues.h"
#include "resources/FileData.h"
#include "tests/capture/VideoFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/HostileImages.h"
#include "tests/support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

const std::string program = DOZIVI_BINARY_DIR "/capture/dozivi-capture";
const std::string dataDir = DOZIVI_DATA_DIR;

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return out;
}

// The show's data folder, copied, with an optional demo.xml of its own.
class ShowFolder {
public:
    explicit ShowFolder(bool withMusic = true) {
        for (const char* name : {"demo.xml", "vorsel.zip", "tulvo3.mp3"})
            if (withMusic || std::string(name) != "tulvo3.mp3")
                fs::copy_file(dataDir + "/" + name, dir.file(name));
    }
    std::string file(const std::string& name) const { return dir.file(name); }
    const std::string& path() const { return dir.path(); }

private:
    TemporaryFolder dir;
};

// The program started in the background in `folder`, its standard error in a
// file; `display` false runs it with no display at all.
class Capture {
public:
    Capture(const ShowFolder& folder, const std::vector<std::string>& arguments,
            bool display = true, rlim_t fileSizeLimit = RLIM_INFINITY,
            const std::string& errorFile = "stderr.txt")
        : errors(folder.file(errorFile)) {
        std::fflush(stdout);  // or the child repeats what is still buffered
        pid = fork();
        if (pid == 0) {
            if (chdir(folder.path().c_str()) != 0) _exit(126);
            if (!freopen(errors.c_str(), "w", stderr)) _exit(126);
            if (!freopen(folder.file("stdout.txt").c_str(), "w", stdout)) _exit(126);
            const rlimit limit{fileSizeLimit, fileSizeLimit};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
            if (!display) unsetenv("DISPLAY");
            setenv("SDL_AUDIODRIVER", "dummy", 1);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(program.c_str(), argv.data());
            _exit(127);
        }
    }
    ~Capture() {
        if (pid > 0 && status < 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
    int wait() {
        int raw = 0;
        if (status < 0 && waitpid(pid, &raw, 0) == pid)
            status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        return status;
    }
    void signal(int number) { kill(pid, number); }
    std::string errorText() const { return readFileText(errors); }

private:
    std::string errors;
    pid_t pid = -1;
    int status = -1;
};

int run(const ShowFolder& folder, const std::vector<std::string>& arguments, std::string& errors,
        bool display = true) {
    Capture capture(folder, arguments, display);
    const int status = capture.wait();
    errors = capture.errorText();
    return status;
}

// The names in `folder` apart from the show's data and the run's own output
// files, sorted; the files a capture leaves behind.
std::vector<std::string> leftIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "demo.xml" && name != "vorsel.zip" && name != "tulvo3.mp3" &&
            name.rfind("stderr", 0) != 0 && name != "stdout.txt")
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// How many stills ("still-*.png") stand in `folder`; 0 when it is none.
int stillsIn(const std::string& folder) {
    std::error_code error;
    int stills = 0;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        stills += name.rfind("still-", 0) == 0 && entry.path().extension() == ".png";
    }
    return stills;
}

// What the run said on standard error, without the progress lines.
std::vector<std::string> said(const std::string& errors) {
    std::vector<std::string> out;
    std::string text = errors;
    std::replace(text.begin(), text.end(), '\r', '\n');
    for (const std::string& line : lines(text))
        if (!line.empty() && line.rfind("frame ", 0) != 0) out.push_back(line);
    return out;
}

double meanDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double sum = 0;
    for (size_t i = 0; i < a.size(); ++i) sum += std::abs(int(a[i]) - int(b[i]));
    return sum / static_cast<double>(a.size());
}

TEST(CaptureRun, RefusesBadArgumentsWithOneLineBeforeAnyWindowOpens) {
    ShowFolder folder;
    mkdir(folder.file("folder.mp4").c_str(), 0755);
    // No display: a refusal that came after trying to open the window would
    // report the display instead.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"out.mp4", "--size", "0x240"},
        {"out.mp4", "--size", "321x240"},
        {"out.mp4", "--size", "8194x240"},
        {"out.mp4", "--fps", "0"},
        {"out.mp4", "--fps", "241"},
        {"out.mp4", "--from", "70", "--to", "70"},
        {"out.mp4", "--from", "-3"},
        {"out.mp4", "--to", "120"},
        {"out.mp4", "--crf", "60"},
        {"out.mp4", "--bogus"},
        {"no-such-folder/out.mp4"},
        {"folder.mp4"},
        {"out.unknown"},
        {"--stills", "no-such-folder/deeper"},
    };
    for (const auto& arguments : cases) {
        std::string line;
        for (const std::string& a : arguments) line += a + " ";
        std::string errors;
        EXPECT_EQ(run(folder, arguments, errors, false), 1) << line;
        const std::vector<std::string> said = lines(errors);
        ASSERT_EQ(said.size(), 1u) << line << "\n" << errors;
        EXPECT_EQ(said[0].rfind("dozivi-capture: ", 0), 0u) << said[0];
        EXPECT_EQ(leftIn(folder.path()), std::vector<std::string>{"folder.mp4"}) << line;
    }

    // What the show refuses in "demo.xml", with the show's message.
    std::ofstream(folder.file("demo.xml")) << "<demo><init/></demo>";
    std::string errors;
    EXPECT_EQ(run(folder, {"out.mp4"}, errors, false), 1);
    EXPECT_EQ(errors, "dozivi-capture: \"demo.xml\" has no <screen> element inside <init>\n");
}

// 66.51 s to 69.01 s at 30 fps: the whole show's frames 1995 (66.5 s) to 2069.
// Frame 2040 shows 68 s exactly, and the timeline switches after it, so the
// cut comes with frame 2041 (68.033 s), frame 46 of the file, shown 1.533 s
// in; the music's hit at 68 s sounds 1.5 s in.
TEST(CaptureRun, ShortRangeHasExactFramesAndTheMusicHitsAtTheCut) {
    ShowFolder folder;
    std::string errors;
    ASSERT_EQ(
        run(folder,
            {"cut.mp4", "--size", "320x240", "--fps", "30", "--from", "66.51", "--to", "69.01"},
            errors),
        0)
        << errors;
    EXPECT_NE(errors.find("frame 75/75"), std::string::npos) << errors;
    EXPECT_EQ(leftIn(folder.path()), std::vector<std::string>{"cut.mp4"});

    const VideoFile file = readVideoFile(folder.file("cut.mp4"));
    ASSERT_EQ(file.error, "");
    EXPECT_EQ(file.videoCodec, "h264");
    EXPECT_EQ(file.audioCodec, "aac");
    EXPECT_EQ(file.pixelFormat, "yuv420p");
    EXPECT_EQ(file.width, 320);
    EXPECT_EQ(file.height, 240);
    ASSERT_EQ(file.luma.size(), 75u);
    EXPECT_NEAR(file.duration, 2.5, 0.05);
    EXPECT_NEAR(static_cast<double>(file.sound.size()) / 44100, 2.5, 1.0 / 30);
    // The sound track ends with the last frame, to within a frame.
    EXPECT_NEAR(file.audioStreamDuration, file.videoStreamDuration, 1.0 / 30);
    EXPECT_NEAR(file.videoStreamDuration, 2.5, 1e-6);

    // The picture's cut: the change into the captured backdrop, which then
    // stands still while the gems before it moved and flashed, so the frame
    // whose change from the one before most exceeds the change to the next.
    size_t cut = 1;
    double largest = -1;
    for (size_t i = 1; i + 1 < file.luma.size(); ++i) {
        const double d = meanDifference(file.luma[i - 1], file.luma[i]) -
                         meanDifference(file.luma[i], file.luma[i + 1]);
        if (d > largest) {
            largest = d;
            cut = i;
        }
    }
    EXPECT_EQ(cut, 46u);

    // The music's hit: the first 5 ms window after a quiet stretch whose level
    // jumps well above the 100 ms before it.
    const size_t window = 220;
    auto level = [&](size_t from, size_t count) {
        double sum = 0;
        for (size_t i = from; i < from + count && i < file.sound.size(); ++i)
            sum += double(file.sound[i]) * file.sound[i];
        return std::sqrt(sum / static_cast<double>(count));
    };
    size_t hit = 0;
    for (size_t at = 4410; at + window < file.sound.size(); at += window / 4) {
        if (level(at, window) > 0.05 && level(at, window) > 6 * level(at - 4410, 4410)) {
            hit = at;
            break;
        }
    }
    ASSERT_GT(hit, 0u) << "no hit found in the sound";
    const double hitTime = static_cast<double>(hit) / 44100;
    EXPECT_NEAR(hitTime, 45.0 / 30, 1.0 / 30);

    // Frames move over time.
    EXPECT_GT(meanDifference(file.luma[0], file.luma[30]), 1.0);
}

// The stepped show draws the same frames on every run, and the encoder turns
// them into the same file: two captures of a range are byte for byte equal,
// and another container holds the same decoded pictures.
TEST(CaptureRun, TwoCapturesOfARangeGiveTheSameFramesAndTheSameFile) {
    ShowFolder folder;
    const std::vector<std::string> range = {"--size", "192x144", "--fps", "30",
                                            "--from", "12",      "--to",  "12.5"};
    std::string errors;
    for (const char* name : {"a", "b"}) {
        std::vector<std::string> stills = {"--stills", name, "--every", "0.0333"};
        stills.insert(stills.end(), range.begin(), range.end());
        ASSERT_EQ(run(folder, stills, errors), 0) << errors;
    }
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(folder.file("a"))) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("still-", 0) != 0) continue;
        EXPECT_EQ(readFileBytes(entry.path().string()), readFileBytes(folder.file("b/" + name)))
            << name;
        ++compared;
    }
    EXPECT_EQ(compared, 15);

    // Each run starts with its heap filled differently (glibc's perturbation
    // byte), so nothing left over in memory may reach the file.
    const std::vector<std::pair<std::string, std::string>> captures = {
        {"a.mp4", ""}, {"b.mp4", "165"}, {"c.mkv", "17"}};
    for (const auto& [name, heapFill] : captures) {
        std::vector<std::string> arguments = {name};
        arguments.insert(arguments.end(), range.begin(), range.end());
        if (!heapFill.empty()) setenv("MALLOC_PERTURB_", heapFill.c_str(), 1);
        const int status = run(folder, arguments, errors);
        unsetenv("MALLOC_PERTURB_");
        ASSERT_EQ(status, 0) << errors;
    }
    const std::vector<uint8_t> bytes = readFileBytes(folder.file("a.mp4"));
    ASSERT_FALSE(bytes.empty());
    EXPECT_TRUE(bytes == readFileBytes(folder.file("b.mp4"))) << "two captures differ";

    const VideoFile a = readVideoFile(folder.file("a.mp4"));
    const VideoFile c = readVideoFile(folder.file("c.mkv"));
    ASSERT_EQ(a.luma.size(), 15u);
    ASSERT_EQ(c.luma.size(), 15u);
    EXPECT_EQ(c.container, "matroska,webm");
    for (size_t frame = 0; frame < a.luma.size(); ++frame)
        EXPECT_TRUE(a.luma[frame] == c.luma[frame])
            << "frame " << frame << ", a mean of " << meanDifference(a.luma[frame], c.luma[frame])
            << " luma levels apart";
}

TEST(CaptureRun, AnInterruptedRunLeavesNoFileAndKeepsTheOldOne) {
    ShowFolder folder;
    std::ofstream(folder.file("show.mp4")) << "an earlier capture";
    Capture capture(folder, {"show.mp4", "--size", "320x240"});
    // Wait for the first frames to be written, then press Ctrl-C.
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
         capture.errorText().find("frame ") == std::string::npos &&
         std::chrono::steady_clock::now() < deadline;)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const std::vector<std::string> during = leftIn(folder.path());
    ASSERT_EQ(during.size(), 2u) << capture.errorText();
    EXPECT_EQ(during[0].rfind(".show.mp4.", 0), 0u) << during[0];
    capture.signal(SIGINT);
    EXPECT_NE(capture.wait(), 0);
    const std::vector<std::string> said = lines(capture.errorText());
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), "dozivi-capture: interrupted; nothing written");
    EXPECT_EQ(leftIn(folder.path()), std::vector<std::string>{"show.mp4"});
    EXPECT_EQ(readFileText(folder.file("show.mp4")), "an earlier capture");
}

TEST(CaptureRun, WithoutTheMusicTheCaptureIsSilentAndSaysSo) {
    ShowFolder folder(false);
    std::string errors;
    ASSERT_EQ(
        run(folder, {"quiet.mp4", "--size", "160x120", "--fps", "10", "--from", "30", "--to", "31"},
            errors),
        0)
        << errors;
    EXPECT_NE(errors.find("dozivi-capture: cannot read \"tulvo3.mp3\"; the show runs silently\n"),
              std::string::npos)
        << errors;
    const VideoFile file = readVideoFile(folder.file("quiet.mp4"));
    ASSERT_EQ(file.error, "");
    EXPECT_EQ(file.luma.size(), 10u);
    EXPECT_EQ(file.audioCodec, "aac");
    float loudest = 0;
    for (float s : file.sound) loudest = std::max(loudest, std::fabs(s));
    EXPECT_LT(loudest, 1e-3f);
}

TEST(CaptureRun, StillsModeWritesFramesAndSheetsOfTwenty) {
    ShowFolder folder;
    std::string errors;
    ASSERT_EQ(run(folder,
                  {"--stills", "review", "--every", "0.5", "--size", "160x120", "--fps", "20",
                   "--from", "10", "--to", "21"},
                  errors),
              0)
        << errors;
    int stills = 0;
    int sheets = 0;
    for (const auto& entry : fs::directory_iterator(folder.file("review"))) {
        const std::string name = entry.path().filename();
        if (name.rfind("still-", 0) == 0) ++stills;
        if (name.rfind("sheet-", 0) == 0) ++sheets;
    }
    EXPECT_EQ(stills, 22);  // 10.0, 10.5, ... 20.5
    EXPECT_EQ(sheets, 2);
    EXPECT_TRUE(pathExists(folder.file("review/still-010.00.png")));
    EXPECT_TRUE(pathExists(folder.file("review/still-020.50.png")));
    EXPECT_TRUE(pathExists(folder.file("review/sheet-02.png")));
}

// --from lands on the frame nearest to it and --every on the frames nearest
// to its multiples, by the rule the show's start and jumps keep: frame k
// shows k / 60 s, so a still's name is the moment of the frame expected.
TEST(CaptureRun, FromAndEveryLandOnTheNearestFrames) {
    ShowFolder folder;
    auto stillsOf = [&](const std::vector<std::string>& range) {
        const std::string review = "review" + std::to_string(std::rand());
        std::vector<std::string> arguments = {"--stills", review, "--size", "64x48"};
        arguments.insert(arguments.end(), range.begin(), range.end());
        std::string errors;
        EXPECT_EQ(run(folder, arguments, errors), 0) << errors;
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder.file(review)))
            if (entry.path().filename().string().rfind("still-", 0) == 0)
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const struct {
        const char* from;
        const char* to;
        const char* first;  // frame 4500, 4890, 5670, 5640, 3601, 1
    } moments[] = {
        {"75", "75.03", "still-075.00.png"},    {"81.5", "81.53", "still-081.50.png"},
        {"94.5", "94.53", "still-094.50.png"},  {"94", "94.03", "still-094.00.png"},
        {"60.01", "60.04", "still-060.02.png"}, {"0.0166667", "0.05", "still-000.02.png"}};
    for (const auto& m : moments) {
        SCOPED_TRACE(std::string("--from ") + m.from);
        const std::vector<std::string> names =
            stillsOf({"--from", m.from, "--to", m.to, "--every", "0.0166667"});
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.front(), m.first);
    }
    EXPECT_EQ(
        stillsOf({"--from", "94", "--to", "95.1", "--every", "0.5"}),
        (std::vector<std::string>{"still-094.00.png", "still-094.50.png", "still-095.00.png"}));
}

// Hostile input and careless use, one row each: what the capture is given
// (files planted or replaced in its folder, its arguments, a signal once the
// first frames are written), then its exit status, every line it said apart
// from the progress (each expected line a prefix of the one said), and the
// names its folder holds afterwards apart from the show's data.
struct HostileRow {
    std::string what;
    std::function<void(const ShowFolder&)> prepare;
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> said;
    std::vector<std::string> left;
    int signal = 0;  // sent once a frame is written, and a still when the row writes stills
    std::function<void(const ShowFolder&)> check = nullptr;
    bool moreLines = false;  // lines may follow the expected ones
};

const std::vector<std::string> shortRange = {"--size", "160x120", "--fps", "10",
                                             "--from", "30",      "--to",  "30.5"};

std::vector<std::string> withShortRange(std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), shortRange.begin(), shortRange.end());
    return arguments;
}

void writeText(const ShowFolder& folder, const std::string& name, const std::string& text) {
    std::ofstream(folder.file(name), std::ios::binary) << text;
}

void makeSparse(const ShowFolder& folder, const std::string& name, off_t bytes) {
    fs::remove(folder.file(name));
    std::ofstream(folder.file(name)).close();
    ASSERT_EQ(truncate(folder.file(name).c_str(), bytes), 0);
}

std::string demoXmlWithScreen(const std::string& screen) {
    return "<demo><init><screen " + screen +
           "/></init><stuff start=\"0\"><effect num=\"3\" cam=\"2\"/></stuff></demo>";
}

void runHostileRows(const std::vector<HostileRow>& rows) {
    for (const HostileRow& row : rows) {
        SCOPED_TRACE(row.what);
        ShowFolder folder;
        if (row.prepare) row.prepare(folder);
        Capture capture(folder, row.arguments);
        if (row.signal) {
            const bool stills = std::find(row.arguments.begin(), row.arguments.end(), "--stills") !=
                                row.arguments.end();
            const auto ready = [&] {
                return capture.errorText().find("frame ") != std::string::npos &&
                       (!stills || stillsIn(folder.file("review")) > 0);
            };
            for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
                 !ready() && std::chrono::steady_clock::now() < deadline;)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            EXPECT_TRUE(ready()) << capture.errorText();
            capture.signal(row.signal);
        }
        EXPECT_EQ(capture.wait(), row.status) << capture.errorText();
        const std::vector<std::string> lines = said(capture.errorText());
        if (row.moreLines) {
            EXPECT_GE(lines.size(), row.said.size()) << capture.errorText();
        } else {
            EXPECT_EQ(lines.size(), row.said.size()) << capture.errorText();
        }
        for (size_t i = 0; i < lines.size() && i < row.said.size(); ++i)
            EXPECT_EQ(lines[i].substr(0, row.said[i].size()), row.said[i]);
        EXPECT_EQ(leftIn(folder.path()), row.left);
        EXPECT_EQ(readFileText(folder.file("stdout.txt")), "");
        if (row.check) row.check(folder);
    }
}

const std::string wrote = "dozivi-capture: wrote ";

TEST(CaptureRun, HostileNamesAndContainers) {
    const std::string longName = std::string(251, 'a') + ".mp4";  // 255 bytes, the most allowed
    std::vector<HostileRow> rows = {
        {"a symbolic link planted at the old temporary name",
         [](const ShowFolder& f) {
             writeText(f, "victim.txt", "precious");
             fs::create_symlink("victim.txt", f.file(".out.mp4.partial"));
         },
         withShortRange({"out.mp4"}),
         0,
         {wrote + "\"out.mp4\": 5 frames"},
         {".out.mp4.partial", "out.mp4", "victim.txt"},
         0,
         [](const ShowFolder& f) {
             EXPECT_EQ(readFileText(f.file("victim.txt")), "precious");
             EXPECT_TRUE(fs::is_symlink(f.file(".out.mp4.partial")));
             EXPECT_EQ(readVideoFile(f.file("out.mp4")).frames, 5);
         }},
        {"a folder at the old temporary name",
         [](const ShowFolder& f) { fs::create_directory(f.file(".out.mp4.partial")); },
         withShortRange({"out.mp4"}),
         0,
         {wrote + "\"out.mp4\": 5 frames"},
         {".out.mp4.partial", "out.mp4"}},
        {"an http: name is a file in folders of that name",
         [](const ShowFolder& f) { fs::create_directories(f.file("http:/host:80")); },
         withShortRange({"http://host:80/x.mkv"}),
         0,
         {wrote + "\"http://host:80/x.mkv\""},
         {"http:"},
         0,
         [](const ShowFolder& f) {
             EXPECT_EQ(readVideoFile(f.file("http:/host:80/x.mkv")).frames, 5);
         }},
        {"a pipe: name is a file, not standard output",
         [](const ShowFolder& f) { fs::create_directory(f.file("pipe:")); },
         withShortRange({"pipe:/x.mkv"}),
         0,
         {wrote + "\"pipe:/x.mkv\""},
         {"pipe:"},
         0,
         [](const ShowFolder& f) { EXPECT_EQ(readVideoFile(f.file("pipe:/x.mkv")).frames, 5); }},
        {"a file: name without a folder of that name",
         nullptr,
         withShortRange({"file:/x.mp4"}),
         1,
         {"dozivi-capture: cannot write \"file:/x.mp4\": No such file or directory"},
         {}},
        {"the longest name allowed",
         nullptr,
         withShortRange({longName}),
         0,
         {wrote + "\"" + longName + "\""},
         {longName}},
        {"a name in capitals",
         nullptr,
         withShortRange({"LOUD.MKV"}),
         0,
         {wrote + "\"LOUD.MKV\""},
         {"LOUD.MKV"}},
    };
    for (const char* container : {"avi", "flv", "m4v", "3gp", "webm"}) {
        const std::string name = std::string("out.") + container;
        rows.push_back({std::string("a .") + container + " name",
                        nullptr,
                        {name},
                        1,
                        {"dozivi-capture: \"" + name +
                         "\" is not a kind of video this writes (use .mp4, .mov or .mkv)"},
                        {}});
    }
    runHostileRows(rows);
}

TEST(CaptureRun, EveryEndingItCanCatchRemovesTheTemporaryFile) {
    std::vector<HostileRow> rows;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        rows.push_back({std::string("signal ") + strsignal(signal),
                        [](const ShowFolder& f) { writeText(f, "show.mp4", "an earlier capture"); },
                        {"show.mp4", "--size", "160x120", "--fps", "10"},
                        1,
                        {"dozivi-capture: interrupted; nothing written"},
                        {"show.mp4"},
                        signal,
                        [](const ShowFolder& f) {
                            EXPECT_EQ(readFileText(f.file("show.mp4")), "an earlier capture");
                        }});
    }
    rows.push_back({"stills, interrupted",
                    nullptr,
                    {"--stills", "review", "--size", "160x120", "--fps", "10", "--every", "0.1"},
                    1,
                    {"dozivi-capture: interrupted; the "},
                    {"review"},
                    SIGINT,
                    [](const ShowFolder& f) {
                        EXPECT_GT(stillsIn(f.file("review")), 0);
                        for (const auto& entry : fs::directory_iterator(f.file("review"))) {
                            const std::vector<uint8_t> png = readFileBytes(entry.path().string());
                            ASSERT_GT(png.size(), 20u);
                            EXPECT_EQ(std::string(png.end() - 8, png.end() - 4), "IEND")
                                << entry.path();
                        }
                    }});
    runHostileRows(rows);

    // A disk that fills up (here a limit of 100 KB on a file's size, which the
    // stills keep to and their contact sheet does not): the file that does
    // not fit is not left behind cut short; the ones before it stay.
    ShowFolder folder;
    Capture capture(
        folder,
        {"--stills", "review", "--size", "320x240", "--fps", "10", "--from", "30", "--to", "40"},
        true, 100 * 1024);
    EXPECT_EQ(capture.wait(), 1);
    const std::vector<std::string> lines = said(capture.errorText());
    ASSERT_EQ(lines.size(), 1u) << capture.errorText();
    EXPECT_EQ(lines[0], "dozivi-capture: cannot write \"review/sheet-01.png\": File too large");
    int stills = 0;
    for (const auto& entry : fs::directory_iterator(folder.file("review"))) {
        const std::vector<uint8_t> png = readFileBytes(entry.path().string());
        ASSERT_GT(png.size(), 20u);
        EXPECT_EQ(std::string(png.end() - 8, png.end() - 4), "IEND") << entry.path();
        ++stills;
    }
    EXPECT_EQ(stills, 10);  // one a second from 30 s to 39 s
}

// A stop signal while the archive's pictures are decoded: the run ends there,
// before any frame, and leaves nothing but the earlier video.
TEST(CaptureRun, AStopSignalWhileLoadingEndsTheRunThere) {
    const std::vector<uint8_t> slow = patternJpeg(4096, 4096, true, true);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        ShowFolder folder;
        writeText(folder, "show.mp4", "an earlier capture");
        std::string command = "python3 " DOZIVI_SOURCE_DIR "/tests/demo/replace_members.py " +
                              dataDir + "/vorsel.zip " + folder.file("slow.zip");
        std::ofstream(folder.file("slow.jpg"), std::ios::binary)
            .write(reinterpret_cast<const char*>(slow.data()), std::streamsize(slow.size()));
        for (int i = 0; i < 10; ++i)
            command += " vi" + std::to_string(i) + ".jpg=" + folder.file("slow.jpg");
        ASSERT_EQ(std::system(command.c_str()), 0);
        fs::remove(folder.file("slow.jpg"));
        fs::rename(folder.file("slow.zip"), folder.file("vorsel.zip"));

        Capture capture(folder, {"show.mp4", "--size", "160x120"});
        const std::string refused = "more than 64 scans";
        for (int i = 0; i < 3000 && capture.errorText().find(refused) == std::string::npos; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        capture.signal(signal);
        EXPECT_EQ(capture.wait(), 1) << capture.errorText();
        const std::string errors = capture.errorText();
        EXPECT_EQ(errors.find("frame "), std::string::npos) << errors;
        EXPECT_EQ(leftIn(folder.path()), std::vector<std::string>{"show.mp4"});
        EXPECT_EQ(readFileText(folder.file("show.mp4")), "an earlier capture");
    }
}

// Files the show reads, each past what it may be or not what it claims: the
// one line, the status, and a start-up that does not wait on them.
TEST(CaptureRun, HostileFilesAreRefusedWithOneLineBeforeTheyAreRead) {
    std::string attributes;
    for (int i = 0; i < 40000; ++i) attributes += " a" + std::to_string(i) + "=\"1\"";
    const std::string screen = "x=\"640\" y=\"480\" fullscreen=\"false\" vsync=\"false\"";
    const std::string music = "dozivi-capture: cannot play \"tulvo3.mp3\"; the show runs silently";
    const std::vector<HostileRow> rows = {
        {"40,000 attributes on <screen>",
         [&](const ShowFolder& f) {
             writeText(f, "demo.xml", demoXmlWithScreen(screen + attributes));
         },
         withShortRange({"out.mp4"}),
         1,
         {"dozivi-capture: \"demo.xml\" has more than 64 attributes on <screen>"},
         {}},
        {"a repeated attribute",
         [](const ShowFolder& f) {
             writeText(
                 f, "demo.xml",
                 demoXmlWithScreen("x=\"640\" x=\"800\" fullscreen=\"false\" vsync=\"false\""));
         },
         withShortRange({"out.mp4"}),
         1,
         {"dozivi-capture: \"demo.xml\" repeats the attribute \"x\" on <screen>"},
         {}},
        {"a height of 100000",
         [](const ShowFolder& f) {
             writeText(
                 f, "demo.xml",
                 demoXmlWithScreen("x=\"640\" y=\"100000\" fullscreen=\"false\" vsync=\"false\""));
         },
         withShortRange({"out.mp4"}),
         1,
         {"dozivi-capture: \"demo.xml\" gives a window height (\"y\") larger than 16384 pixels"},
         {}},
        {"a sparse demo.xml of 1 GiB",
         [](const ShowFolder& f) { makeSparse(f, "demo.xml", off_t(1) << 30); },
         withShortRange({"out.mp4"}),
         1,
         {"dozivi-capture: \"demo.xml\" is 1024 MiB, more than the 1 MiB allowed"},
         {}},
        {"a sparse tulvo3.mp3 of 1 GiB",
         [](const ShowFolder& f) { makeSparse(f, "tulvo3.mp3", off_t(1) << 30); },
         withShortRange({"out.mp4"}),
         0,
         {"dozivi-capture: \"tulvo3.mp3\" is 1024 MiB, more than the 64 MiB allowed; the show runs "
          "silently",
          wrote + "\"out.mp4\""},
         {"out.mp4"}},
        {"a sparse vorsel.zip of 1 GiB",
         [](const ShowFolder& f) { makeSparse(f, "vorsel.zip", off_t(1) << 30); },
         {"--stills", "review", "--size", "160x120", "--fps", "10", "--from", "30", "--to", "30.1"},
         0,
         {"dozivi-capture: \"vorsel.zip\" is 1024 MiB, more than the 256 MiB allowed; the show "
          "runs without "
          "it"},
         {"review"},
         0,
         [](const ShowFolder& f) {
             // Every file of the archive then gets its "cannot read" line, as
             // for a missing archive.
             EXPECT_NE(readFileText(f.file("stderr.txt")).find("cannot read \"arial.ttf\""),
                       std::string::npos);
         },
         true},
        {"the found MP3 whose tag claims billions of frames",
         [](const ShowFolder& f) {
             const std::vector<uint8_t> found = readFileBytes(
                 DOZIVI_SOURCE_DIR
                 "/tests/fuzz/regressions/sound/mpeg-info-tag-claims-billions-of-frames");
             ASSERT_GT(found.size(), 1u);
             std::ofstream(f.file("tulvo3.mp3"), std::ios::binary)
                 .write(reinterpret_cast<const char*>(found.data()) + 1,
                        static_cast<std::streamsize>(found.size() - 1));
         },
         withShortRange({"out.mp4"}),
         0,
         {music, wrote + "\"out.mp4\""},
         {"out.mp4"}},
        {"the music as a WAV file named tulvo3.mp3",
         [](const ShowFolder& f) {
             const std::string command = "lame --quiet --decode '" + dataDir + "/tulvo3.mp3' '" +
                                         f.file("tulvo3.mp3") + "'";
             fs::remove(f.file("tulvo3.mp3"));
             ASSERT_EQ(std::system(command.c_str()), 0);
         },
         withShortRange({"out.mp4"}),
         0,
         {music, wrote + "\"out.mp4\""},
         {"out.mp4"}},
    };
    runHostileRows(rows);
}

// Two captures to one name at once, ten times: both finish, the file left is
// a whole video (the one finished last), and the run that finished last says
// it replaced the other's.
TEST(CaptureRun, TwoCapturesToOneNameNeverLeaveABrokenFile) {
    ShowFolder folder;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        fs::remove(folder.file("race.mp4"));
        std::vector<std::unique_ptr<Capture>> runs;
        for (const char* from : {"30", "40"})
            runs.push_back(std::make_unique<Capture>(
                folder,
                std::vector<std::string>{"race.mp4", "--size", "160x120", "--fps", "10", "--from",
                                         from, "--to", std::to_string(std::atoi(from) + 1)},
                true, RLIM_INFINITY, std::string("stderr-") + from + ".txt"));
        std::vector<std::string> last;
        for (auto& run : runs) {
            EXPECT_EQ(run->wait(), 0) << run->errorText();
            const std::vector<std::string> lines = said(run->errorText());
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(lines.back().rfind(wrote + "\"race.mp4\": 10 frames", 0), 0u) << lines.back();
            last.push_back(lines.back());
        }
        std::printf("round %d:\n  %s\n  %s\n", round, last[0].c_str(), last[1].c_str());
        EXPECT_TRUE(last[0].find("replaced the one another capture") != std::string::npos ||
                    last[1].find("replaced the one another capture") != std::string::npos);
        const VideoFile file = readVideoFile(folder.file("race.mp4"));
        EXPECT_EQ(file.error, "");
        EXPECT_EQ(file.frames, 10);
        EXPECT_EQ(leftIn(folder.path()), std::vector<std::string>{"race.mp4"});
    }
}

// Sync tracks move a look value over the frames: the fog rolled in over 56 to
// 60 s with three keys (eased in, then straight on to a value past its
// range). Each frame is the picture of a capture with the fog held constant
// at the value the track gives at that frame's demo time; without keys, the
// capture is byte for byte the one without a tracks file.
TEST(CaptureRun, ATrackedValueDrawsEachFrameAsThatValueHeldConstant) {
    const std::string tracksText = R"(<sync rows="2000" rowsPerMinute="1200"><tracks>
<track name="FOG"><key row="1120" value="0" interpolation="2"/>
<key row="1160" value="30" interpolation="1"/><key row="1200" value="90" interpolation="0"/>
</track></tracks></sync>)";
    const std::vector<std::string> size = {"--size", "160x120", "--fps", "20", "--every", "1"};
    auto stills = [&](const ShowFolder& folder, const std::string& from, const std::string& to) {
        std::vector<std::string> arguments = {"--stills", "review", "--from", from, "--to", to};
        arguments.insert(arguments.end(), size.begin(), size.end());
        std::string errors;
        EXPECT_EQ(run(folder, arguments, errors), 0) << errors;
        EXPECT_EQ(said(errors).size(), 1u) << errors;
    };
    ShowFolder tracked;
    std::ofstream(tracked.file(LookTracks::fileName)) << tracksText;
    stills(tracked, "56.9", "59.1");

    // Frame k of the capture shows demo time k / 20 exactly.
    const LookValues defaults;
    LookTracks tracks(defaults);
    const FileData file("tracks.rocket", tracksText.data(), uint32_t(tracksText.size()));
    std::string problem;
    ASSERT_TRUE(tracks.read(file, problem)) << problem;
    std::vector<uint8_t> previous;
    for (int second : {57, 58, 59}) {
        SCOPED_TRACE(second);
        const float time = frametime::timeOf(int64_t{second} * 20, 20);
        const double fog = tracks.valueAt(LookTracks::indexOf("FOG"), time);
        ShowFolder constant;
        char look[160];
        std::snprintf(look, sizeof look,
                      "<look><variables><FOG value=\"%.12f\"/></variables></look>", fog);
        std::ofstream(constant.file("look.xml")) << look;
        stills(constant, std::to_string(second - 0.1), std::to_string(second + 0.1));
        const std::string name = "review/still-0" + std::to_string(second) + ".00.png";
        const std::vector<uint8_t> picture = readFileBytes(tracked.file(name));
        ASSERT_FALSE(picture.empty()) << name;
        EXPECT_TRUE(picture == readFileBytes(constant.file(name))) << look;
        EXPECT_FALSE(picture == previous) << "the fog moves";
        previous = picture;
    }
    EXPECT_NEAR(tracks.valueAt(LookTracks::indexOf("FOG"), 59), 50, 1e-9) << "clamped";

    ShowFolder keyless, plain;
    std::ofstream(keyless.file(LookTracks::fileName))
        << "<sync rows=\"0\"><tracks><track name=\"FOG\"/></tracks></sync>";
    stills(keyless, "57.9", "58.1");
    stills(plain, "57.9", "58.1");
    EXPECT_TRUE(readFileBytes(keyless.file("review/still-058.00.png")) ==
                readFileBytes(plain.file("review/still-058.00.png")));
}

}  // namespace
