// Memory over a looping show: the real show (real-time clock, 640 x 480,
// vsync off, music through SDL's audio driver) started at --start S (default
// 90 s, so that a pass lasts 9.5 s of wall time rather than 99.5) and looping,
// as `dozivi --start S --loop` plays it; every pass starts by reaching S
// again, through the capture of the backdrop and all. At the first frame of
// each pass, and at the last frame, it prints the process's resident memory
// (VmRSS); after --passes N passes (default 10) it ends and says whether the
// memory stayed within 2 MiB of the second pass's from then on.
//   loop-soak [DATA_FOLDER] [--passes N] [--start S]
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "demo/Demo.h"

namespace {

namespace fs = std::filesystem;

// The process's resident memory in KiB, from /proc/self/status.
long residentKiB() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, 6, "VmRSS:") == 0) return std::atol(line.c_str() + 6);
    return -1;
}

class Soak : public Demo {
public:
    void onUpdate(float dt) override {
        Demo::onUpdate(dt);
        if (++frames == 1) note();
        if (passesEnded() == seen) return;
        seen = passesEnded();
        note();
        if (seen >= passes) quit();
    }
    // Memory at the first frame of pass `seen + 1`; the last is after the
    // last pass.
    void note() {
        const double now = clockSeconds(CLOCK_MONOTONIC);
        rss.push_back(residentKiB());
        const std::string which = seen < passes ? "pass " + std::to_string(seen + 1) : "end";
        std::printf("%-7s  frame %6ld  %6.1f s  RSS %7.1f MiB\n", which.c_str(), frames,
                    now - begun, static_cast<double>(rss.back()) / 1024);
        std::fflush(stdout);
    }

    int passes = 10;
    int seen = 0;
    long frames = 0;
    double begun = 0;
    std::vector<long> rss;
};

}  // namespace

int main(int argc, char** argv) {
    fs::path data = DOZIVI_DATA_DIR;
    int passes = 10;
    double start = 90;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--passes" && i + 1 < argc)
            passes = std::max(2, std::atoi(argv[++i]));
        else if (arg == "--start" && i + 1 < argc)
            start = std::atof(argv[++i]);
        else
            data = arg;
    }
    const fs::path work = fs::temp_directory_path() / ("loop-soak-" + std::to_string(getpid()));
    fs::create_directories(work);
    for (const char* name : {"vorsel.zip", "tulvo3.mp3"})
        fs::create_symlink(fs::absolute(data) / name, work / name);
    std::ofstream(work / "demo.xml")
        << "<demo><init><screen x=\"640\" y=\"480\" fullscreen=\"false\" vsync=\"false\"/>"
           "</init><stuff start=\"0\"><effect num=\"3\" cam=\"1\"/></stuff></demo>";
    if (!getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
    const fs::path previous = fs::current_path();
    if (chdir(work.c_str()) != 0) return 1;

    std::printf("loop-soak: the show looping from %.1f s, %d passes, RSS at each pass's start\n",
                start, passes);
    Soak show;
    if (!show.isConfigured()) return 1;
    show.passes = passes;
    show.setStart(static_cast<float>(start));
    show.setLooping(true);
    show.begun = clockSeconds(CLOCK_MONOTONIC);
    show.run(640, 480, false, "loop soak", false, true);
    if (show.failed() || show.rss.size() < 2) return 1;

    // From the second pass on.
    const long second = show.rss[1];
    long low = second, high = second;
    for (size_t i = 1; i < show.rss.size(); ++i) {
        low = std::min(low, show.rss[i]);
        high = std::max(high, show.rss[i]);
    }
    const bool flat = high - second <= 2048 && second - low <= 2048;
    std::printf(
        "loop-soak: from the second pass on RSS %.1f to %.1f MiB (%+.1f MiB from the "
        "second pass's): %s\n",
        static_cast<double>(low) / 1024, static_cast<double>(high) / 1024,
        static_cast<double>(show.rss.back() - second) / 1024,
        flat ? "flat within 2 MiB" : "NOT flat within 2 MiB");
    if (chdir(previous.c_str()) != 0) return 1;
    fs::remove_all(work);
    return flat ? 0 : 1;
}
