// How long the show takes to reach a moment: the real show (real-time clock,
// 1024 x 768, vsync off) started at 0 s is brought to 10, 50, 70 and 95 s in
// turn, first with nothing known beyond its start (the beat table still to
// fill, the backdrop still to capture), then again backwards with both at
// hand. Each reach is timed on its own and up to the swap of the frame it
// leads to, in wall and processor time, beside the median plain frame of the
// same run, with what the checkpoints kept by then take; then start-up to
// the first frame swapped with the show started at 90 s, beside start-up at
// 0 s. Every figure is the median of several fresh processes (--rounds,
// default 3).
//   reach-time [DATA_FOLDER] [--rounds N]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "demo/Demo.h"

namespace {

namespace fs = std::filesystem;

const double targets[] = {10, 50, 70, 95};

// The show in a folder of its own, started at `start`.
void makeFolder(const fs::path& data, const fs::path& work, double start) {
    fs::create_directories(work);
    for (const char* name : {"vorsel.zip", "tulvo3.mp3"}) {
        fs::remove(work / name);
        fs::create_symlink(data / name, work / name);
    }
    std::ofstream(work / "demo.xml")
        << "<demo><init><screen x=\"1024\" y=\"768\" fullscreen=\"false\" vsync=\"false\"/>"
           "</init><stuff start=\""
        << start << "\"><effect num=\"3\" cam=\"1\"/></stuff></demo>";
}

// Start-up: ends after its first frame is swapped, printing the seconds from
// process start.
class FirstSwap : public Demo {
public:
    void swapBuffers() override {
        Demo::swapBuffers();
        std::printf("startup %.4f\n", clockSeconds(CLOCK_BOOTTIME) - processStart);
        quit();
    }
    double processStart = 0;
};

// The jumps: 60 plain frames, then one reach a frame, each timed.
class Jumps : public Demo {
public:
    void onUpdate(float dt) override {
        frameStart = clockSeconds(CLOCK_MONOTONIC);
        cpuStart = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
        reaching = frames >= 60 && next < order.size();
        if (reaching) {
            reach(order[next]);
            reachWall = clockSeconds(CLOCK_MONOTONIC) - frameStart;
            reachCpu = clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpuStart;
        }
        Demo::onUpdate(dt);
    }
    void swapBuffers() override {
        Demo::swapBuffers();
        const double wall = clockSeconds(CLOCK_MONOTONIC) - frameStart;
        if (reaching) {
            std::printf("%s %g %.4f %.4f %.4f\n", next < 4 ? "cold" : "warm", order[next],
                        reachWall, reachCpu, wall);
            ++next;
        } else if (frames >= 1) {
            plain.push_back(wall);
        }
        ++frames;
        if (next == order.size()) {
            std::sort(plain.begin(), plain.end());
            std::printf("frame %.4f\n", plain[plain.size() / 2]);
            std::printf("checkpoints %d %zu\n", referenceRun().checkpointCount(),
                        referenceRun().checkpointBytes());
            quit();
        }
    }
    std::vector<double> order = {10, 50, 70, 95, 95, 70, 50, 10};
    std::vector<double> plain;
    size_t next = 0;
    int frames = 0;
    bool reaching = false;
    double frameStart = 0, cpuStart = 0, reachWall = 0, reachCpu = 0;
};

int child(const std::string& mode, const fs::path& work) {
    const double processStart = processStartSeconds();
    if (chdir(work.c_str()) != 0) return 1;
    if (mode == "jumps") {
        Jumps show;
        if (!show.isConfigured()) return 1;
        show.run(1024, 768, false, "reach time", false, true);
        return show.failed() ? 1 : 0;
    }
    FirstSwap show;
    show.processStart = processStart;
    if (!show.isConfigured()) return 1;
    show.run(1024, 768, false, "reach time", false, true);
    return show.failed() ? 1 : 0;
}

// Runs this program as a child in `mode`, returning its standard output.
std::string runChild(const char* self, const std::string& mode, const fs::path& work) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        execl(self, self, "--child", mode.c_str(), work.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(got));
    close(pipeEnds[0]);
    waitpid(pid, nullptr, 0);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--child") == 0) return child(argv[2], argv[3]);
    fs::path data = DOZIVI_DATA_DIR;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "usage: reach-time [DATA_FOLDER] [--rounds N]\n");
            return 2;
        } else {
            data = arg;
        }
    }
    data = fs::absolute(data);
    const fs::path base = fs::temp_directory_path() / ("dozivi-reach-" + std::to_string(getpid()));
    makeFolder(data, base / "at0", 0);
    makeFolder(data, base / "at90", 90);
    const std::string self = fs::canonical("/proc/self/exe");

    // (kind, target) -> reach alone, its processor time, reach and frame
    std::map<std::pair<std::string, double>, std::vector<double>> alone, cpu, withFrame;
    std::vector<double> frames, startAt0, startAt90;
    int checkpointCount = 0;
    size_t checkpointBytes = 0;
    for (int round = 0; round < rounds; ++round) {
        std::istringstream jumps(runChild(self.c_str(), "jumps", base / "at0"));
        for (std::string kind; jumps >> kind;) {
            if (kind == "frame") {
                double wall = 0;
                jumps >> wall;
                frames.push_back(wall);
                continue;
            }
            if (kind == "checkpoints") {
                jumps >> checkpointCount >> checkpointBytes;
                continue;
            }
            double target = 0, wall = 0, processor = 0, total = 0;
            jumps >> target >> wall >> processor >> total;
            alone[{kind, target}].push_back(wall);
            cpu[{kind, target}].push_back(processor);
            withFrame[{kind, target}].push_back(total);
        }
        auto startup = [&](const char* folder) {
            std::istringstream line(runChild(self.c_str(), "startup", base / folder));
            std::string word;
            double seconds = 0;
            line >> word >> seconds;
            return seconds;
        };
        startAt0.push_back(startup("at0"));
        startAt90.push_back(startup("at90"));
    }
    fs::remove_all(base);

    const double frame = median(frames);
    std::printf(
        "Reaching a moment of the show, 1024 x 768, median of %d runs (a plain frame: "
        "%.1f ms)\n",
        rounds, frame * 1000);
    std::printf(
        "| reach | target | reach alone, wall | processor | with its frame, wall | in "
        "plain frames |\n|---|---|---|---|---|---|\n");
    for (const char* kind : {"cold", "warm"}) {
        for (double target : targets) {
            const auto key = std::make_pair(std::string(kind), target);
            const double total = median(withFrame[key]);
            std::printf("| %s | %4.0f s | %6.1f ms | %6.1f ms | %6.1f ms | %5.1f |\n", kind, target,
                        median(alone[key]) * 1000, median(cpu[key]) * 1000, total * 1000,
                        frame > 0 ? total / frame : 0.0);
        }
    }
    const double at0 = median(startAt0), at90 = median(startAt90);
    std::printf(
        "start-up to the first frame swapped: from 0 s %.3f s, from 90 s %.3f s (%.2f "
        "times)\n",
        at0, at90, at0 > 0 ? at90 / at0 : 0.0);
    if (checkpointCount > 0)
        std::printf("checkpoints kept for the whole show: %d, %.1f KiB (%.0f bytes each)\n",
                    checkpointCount, static_cast<double>(checkpointBytes) / 1024,
                    static_cast<double>(checkpointBytes) / checkpointCount);
    return 0;
}
