// dozivi-capture itself with the show's data, under the test display, at a
// small size and over short ranges: refusals, the file it writes, the picture
// and the music together at the 68 s cut, repeatability, an interrupted run,
// and the stills mode.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/capture/VideoFile.h"
#include "tests/support/FileBytes.h"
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
            bool display = true)
        : errors(folder.file("stderr.txt")) {
        pid = fork();
        if (pid == 0) {
            if (chdir(folder.path().c_str()) != 0) _exit(126);
            if (!freopen(errors.c_str(), "w", stderr)) _exit(126);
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
        EXPECT_FALSE(pathExists(folder.file("out.mp4"))) << line;
        EXPECT_FALSE(pathExists(folder.file(".out.mp4.partial"))) << line;
    }

    // What the show refuses in "demo.xml", with the show's message.
    std::ofstream(folder.file("demo.xml")) << "<demo><init/></demo>";
    std::string errors;
    EXPECT_EQ(run(folder, {"out.mp4"}, errors, false), 1);
    EXPECT_EQ(errors, "demo: \"demo.xml\" has no <screen> element inside <init>\n");
}

// 66.51 s to 69.01 s at 30 fps: no frame falls exactly on the cut, the first
// frame after it (68.01 s) is frame 45, shown from 1.5 s into the file.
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
    EXPECT_FALSE(pathExists(folder.file(".cut.mp4.partial")));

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

    // The picture's cut: the largest change between neighbouring frames.
    size_t cut = 1;
    double largest = 0;
    for (size_t i = 1; i < file.luma.size(); ++i) {
        const double d = meanDifference(file.luma[i - 1], file.luma[i]);
        if (d > largest) {
            largest = d;
            cut = i;
        }
    }
    EXPECT_EQ(cut, 45u);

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

// The stills and the contact sheets in a stills folder.
std::pair<int, int> reviewFiles(const std::string& folder) {
    std::pair<int, int> counts{0, 0};
    for (const auto& entry : fs::directory_iterator(folder)) {
        const std::string name = entry.path().filename();
        if (name.rfind("still-", 0) == 0) ++counts.first;
        if (name.rfind("sheet-", 0) == 0) ++counts.second;
    }
    return counts;
}

TEST(CaptureRun, AnInterruptedRunLeavesNoFileAndKeepsTheOldOne) {
    ShowFolder folder;
    std::ofstream(folder.file("show.mp4")) << "an earlier capture";
    Capture capture(folder, {"show.mp4", "--size", "320x240"});
    // Wait for the first frames to be written, then press Ctrl-C.
    const std::string partial = folder.file(".show.mp4.partial");
    for (int i = 0; i < 600 && capture.errorText().find("frame ") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(pathExists(partial)) << capture.errorText();
    capture.signal(SIGINT);
    EXPECT_NE(capture.wait(), 0);
    const std::vector<std::string> said = lines(capture.errorText());
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), "dozivi-capture: interrupted; nothing written");
    EXPECT_FALSE(pathExists(partial));
    EXPECT_EQ(readFileText(folder.file("show.mp4")), "an earlier capture");
}

TEST(CaptureRun, AnInterruptedStillsRunSaysWhatItWrote) {
    ShowFolder folder;
    Capture capture(folder, {"--stills", "review", "--every", "0.1", "--size", "160x120"});
    for (int i = 0; i < 600 && capture.errorText().find("frame ") == std::string::npos; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    capture.signal(SIGINT);
    EXPECT_NE(capture.wait(), 0);
    const auto [stills, sheets] = reviewFiles(folder.file("review"));
    ASSERT_GT(stills, 0) << capture.errorText();
    EXPECT_EQ(sheets, (stills + 19) / 20)
        << "a sheet for every twenty stills, the last one partial";
    const std::vector<std::string> said = lines(capture.errorText());
    ASSERT_FALSE(said.empty());
    EXPECT_EQ(said.back(), "dozivi-capture: interrupted; " + std::to_string(stills) +
                               " stills and " + std::to_string(sheets) +
                               " sheets written into \"review\"");
}

TEST(CaptureRun, WithoutTheMusicTheCaptureIsSilentAndSaysSo) {
    ShowFolder folder(false);
    std::string errors;
    ASSERT_EQ(
        run(folder, {"quiet.mp4", "--size", "160x120", "--fps", "10", "--from", "30", "--to", "31"},
            errors),
        0)
        << errors;
    EXPECT_NE(errors.find("demo: cannot read \"tulvo3.mp3\"; the show runs silently\n"),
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
    const auto [stills, sheets] = reviewFiles(folder.file("review"));
    EXPECT_EQ(stills, 22);  // 10.0, 10.5, ... 20.5
    EXPECT_EQ(sheets, 2);
    EXPECT_TRUE(pathExists(folder.file("review/still-010.00.png")));
    EXPECT_TRUE(pathExists(folder.file("review/still-020.50.png")));
    EXPECT_TRUE(pathExists(folder.file("review/sheet-02.png")));
}

}  // namespace
