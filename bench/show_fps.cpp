// The whole show once, stepped at a fixed 1/60 s per frame so every run draws
// the same frames, timed at every buffer swap at 1024 x 768 with vsync off.
// Prints, for each heavy stretch and each scene: frames, mean, median, 99th
// percentile and worst frame time, process and main-thread CPU per frame, and
// each figure's ratio to a clear-and-swap loop timed in the same process; then
// how many frames of each took over twice its median, and when its slowest
// frame fell with the processor time that frame took; then start-up (process
// start to the first frame swapped), peak resident memory and the processor
// time other programs took while it ran. With --stills, also
// writes the first frame, the frames at the heavy times (10.6, 20.8, 62, 88,
// 94 s) and the capture frame (just after 68 s) as PPM files
// for pixel comparison; the read-back is left out of the frame times.
// --until ends the show early, at a demo time, for a quick look at its start.
//   show-fps [DATA_FOLDER] [--stills FOLDER] [--until SECONDS]
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchClock.h"
#include "clock/SteppedClock.h"
#include "demo/Demo.h"
#include "demo/Timeline.h"
#include "engine/EngineConstants.h"

namespace {

namespace fs = std::filesystem;

// One swapped frame: wall time since the previous swap, process and main-thread
// processor time spent in it, and the demo time it drew.
struct Frame {
    double wall;
    double processCpu;
    double threadCpu;
    double demoTime;
};

// Times each frame from one buffer swap to the next (the first from the start
// of the frame loop) on whatever engine it is mixed into.
struct SwapClock {
    std::vector<Frame> frames;
    double lastWall = 0, lastProcess = 0, lastThread = 0;
    double firstSwapWall = 0;  // CLOCK_BOOTTIME of the first swap

    void start() {
        lastWall = clockSeconds(CLOCK_MONOTONIC);
        lastProcess = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
        lastThread = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
    }
    void swapped(double demoTime) {
        const double wall = clockSeconds(CLOCK_MONOTONIC);
        const double process = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double thread = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
        if (frames.empty()) firstSwapWall = clockSeconds(CLOCK_BOOTTIME);
        frames.push_back({wall - lastWall, process - lastProcess, thread - lastThread, demoTime});
        lastWall = wall;
        lastProcess = process;
        lastThread = thread;
    }
};

// A "Vm...:" line of /proc/self/status in MiB.
double residentMiB(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::atof(line.c_str() + std::strlen(field)) / 1024.0;
    return 0;
}

void writePpm(const fs::path& path, const std::vector<uint32_t>& pixels, int width, int height) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << " " << height << "\n255\n";
    for (uint32_t p : pixels) {
        const char rgb[3] = {static_cast<char>(p >> 16), static_cast<char>(p >> 8),
                             static_cast<char>(p)};
        out.write(rgb, 3);
    }
}

class TimedDemo : public Demo {
public:
    TimedDemo() { setClock(std::make_unique<SteppedClock>(timeline::beatFrameRate)); }

    // The show times at which the frame is kept as a still: the first frame,
    // the heavy stretches and the capture frame.
    static constexpr double stillTimes[] = {0, 10.6, 20.8, 62, 68.0001, 88, 94};

    void onInit() override {
        Demo::onInit();
        residentAfterStart = residentMiB("VmRSS:");
        clock.start();
    }
    void onUpdate(float dtSeconds) override {
        Demo::onUpdate(dtSeconds);
        frameTime = demoTime();
        if (demoTime() > until) quit();
    }
    void swapBuffers() override {
        if (!stillFolder.empty() && nextStill < std::size(stillTimes) &&
            frameTime >= stillTimes[nextStill] - 1e-4) {
            const double before = clockSeconds(CLOCK_MONOTONIC);
            const double processBefore = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
            const double threadBefore = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
            char name[32];
            std::snprintf(name, sizeof name, "still-%05.1f.ppm", stillTimes[nextStill]);
            writePpm(stillFolder / name, readPixels(0, 0, getWindowWidth(), getWindowHeight()),
                     getWindowWidth(), getWindowHeight());
            ++nextStill;
            clock.lastWall += clockSeconds(CLOCK_MONOTONIC) - before;
            clock.lastProcess += clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore;
            clock.lastThread += clockSeconds(CLOCK_THREAD_CPUTIME_ID) - threadBefore;
        }
        Demo::swapBuffers();
        clock.swapped(frameTime);
    }

    SwapClock clock;
    double frameTime = 0;
    double residentAfterStart = 0;
    double until = 1e9;
    fs::path stillFolder;
    size_t nextStill = 0;
};

// The cheapest frame the window can show: clear and swap.
class ClearAndSwap : public Engine {
public:
    explicit ClearAndSwap(int frameCount) : frameCount(frameCount) {}

    void onInit() override { clock.start(); }
    void onUpdate(float) override {
        setClearColor(0);
        clear(ClearFlag::colour | ClearFlag::depth);
        if (static_cast<int>(clock.frames.size()) + 1 >= frameCount) quit();
    }
    void swapBuffers() override {
        Engine::swapBuffers();
        clock.swapped(0);
    }

    int frameCount;
    SwapClock clock;
};

struct Stats {
    int frames = 0;
    double mean = 0, median = 0, p99 = 0, worst = 0;  // wall seconds per frame
    double processCpu = 0, threadCpu = 0;             // CPU seconds per frame
    double worstAt = 0;                               // demo time of the worst frame
    double worstProcessCpu = 0, worstThreadCpu = 0;   // and its CPU seconds
    int hitches = 0;                                  // frames above twice the median
};

Stats statsOf(const std::vector<Frame>& frames) {
    Stats s;
    s.frames = static_cast<int>(frames.size());
    if (frames.empty()) return s;
    std::vector<double> walls;
    for (const Frame& f : frames) {
        walls.push_back(f.wall);
        s.mean += f.wall;
        s.processCpu += f.processCpu;
        s.threadCpu += f.threadCpu;
    }
    s.mean /= s.frames;
    s.processCpu /= s.frames;
    s.threadCpu /= s.frames;
    std::sort(walls.begin(), walls.end());
    auto at = [&](double q) {
        return walls[std::min(walls.size() - 1, static_cast<size_t>(q * (walls.size() - 1) + 0.5))];
    };
    s.median = at(0.5);
    s.p99 = at(0.99);
    s.worst = walls.back();
    for (const Frame& f : frames) {
        if (f.wall == s.worst) {
            s.worstAt = f.demoTime;
            s.worstProcessCpu = f.processCpu;
            s.worstThreadCpu = f.threadCpu;
        }
        if (f.wall > 2 * s.median) ++s.hitches;
    }
    return s;
}

std::vector<Frame> framesBetween(const std::vector<Frame>& frames, double from, double to) {
    std::vector<Frame> out;
    for (const Frame& f : frames)
        if (f.demoTime > from && f.demoTime <= to) out.push_back(f);
    return out;
}

double peakResidentMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void printRow(const char* name, const Stats& s, const Stats& base) {
    auto ms = [](double seconds) { return seconds * 1000.0; };
    auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf(
        "| %-29s | %5d | %6.1f | %6.2f (%4.1f) | %6.2f (%4.1f) | %6.2f (%4.1f) | %7.2f (%5.1f) "
        "| %6.2f (%4.1f) | %6.2f (%4.1f) |\n",
        name, s.frames, s.mean > 0 ? 1.0 / s.mean : 0.0, ms(s.mean), ratio(s.mean, base.mean),
        ms(s.median), ratio(s.median, base.median), ms(s.p99), ratio(s.p99, base.p99), ms(s.worst),
        ratio(s.worst, base.worst), ms(s.processCpu), ratio(s.processCpu, base.processCpu),
        ms(s.threadCpu), ratio(s.threadCpu, base.threadCpu));
}

}  // namespace

int main(int argc, char** argv) {
    const double processStart = processStartSeconds();
    fs::path data = DOZIVI_DATA_DIR;
    fs::path stills;
    double until = 1e9;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--stills" && i + 1 < argc) {
            stills = fs::absolute(argv[++i]);
            fs::create_directories(stills);
        } else if (arg == "--until" && i + 1 < argc) {
            until = std::atof(argv[++i]);
        } else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr,
                         "usage: show-fps [DATA_FOLDER] [--stills FOLDER] [--until SECONDS]\n");
            return 2;
        } else {
            data = arg;
        }
    }
    data = fs::absolute(data);
    const fs::path work = fs::temp_directory_path() / ("dozivi-fps-" + std::to_string(getpid()));
    fs::create_directories(work);
    for (const char* name : {"vorsel.zip", "tulvo3.mp3"}) {
        fs::remove(work / name);
        fs::create_symlink(data / name, work / name);
    }
    if (chdir(work.c_str()) != 0) return 1;
    // The shipped settings, without vsync so frames are not held to a refresh.
    std::ofstream(work / "demo.xml")
        << "<demo><init><screen x=\"1024\" y=\"768\" fullscreen=\"false\" vsync=\"false\"/>"
           "</init><stuff start=\"0\"><effect num=\"3\" cam=\"2\"/></stuff></demo>";

    double busyBefore = 0, totalBefore = 0;
    const bool haveLoad = machineJiffies(busyBefore, totalBefore);
    const double processCpuBefore = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    const double wallBefore = clockSeconds(CLOCK_MONOTONIC);

    std::vector<Frame> show;
    double startup = 0;
    double residentAfterStart = 0;
    {
        TimedDemo demo;
        if (!demo.isConfigured()) return 1;
        demo.stillFolder = stills;
        demo.until = until;
        demo.run(demo.configuredWidth(), demo.configuredHeight(), false, "dozivi", false, true);
        show = demo.clock.frames;
        residentAfterStart = demo.residentAfterStart;
        startup = demo.clock.firstSwapWall - processStart;
    }
    const double peakAfterShow = peakResidentMiB();

    // The baseline: 600 clear-and-swap frames in a window of the same size.
    ClearAndSwap baseline(600);
    baseline.run(1024, 768, false, "dozivi", false, true);
    // The first frames of a new window are no steady baseline.
    std::vector<Frame> baseFrames(
        baseline.clock.frames.begin() + std::min<size_t>(60, baseline.clock.frames.size()),
        baseline.clock.frames.end());
    const Stats base = statsOf(baseFrames);

    const double wall = clockSeconds(CLOCK_MONOTONIC) - wallBefore;
    const double ownCpu = clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - processCpuBefore;
    double busyAfter = 0, totalAfter = 0;
    const long ticks = sysconf(_SC_CLK_TCK);
    double othersCores = -1;
    if (haveLoad && machineJiffies(busyAfter, totalAfter) && wall > 0)
        othersCores = std::max(0.0, ((busyAfter - busyBefore) / ticks - ownCpu) / wall);
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);

    std::printf(
        "show-fps: whole show stepped at 1/60 s, 1024 x 768, vsync off; times in ms, "
        "(ratio to clear-and-swap)\n\n");
    std::printf("| %-29s | %5s | %6s | %13s | %13s | %13s | %15s | %13s | %13s |\n", "stretch",
                "frames", "fps", "mean", "median", "p99", "worst", "process CPU", "main CPU");
    std::printf("|%s|%s|%s|%s|%s|%s|%s|%s|%s|\n", std::string(31, '-').c_str(),
                std::string(7, '-').c_str(), std::string(8, '-').c_str(),
                std::string(15, '-').c_str(), std::string(15, '-').c_str(),
                std::string(15, '-').c_str(), std::string(17, '-').c_str(),
                std::string(15, '-').c_str(), std::string(15, '-').c_str());
    printRow("clear-and-swap baseline", base, base);
    const struct {
        const char* name;
        double from, to;
    } stretches[] = {
        {"blob peak 10.4-10.8 s", 10.4, 10.8},
        {"torus stack 11.03-20.5 s", timeline::torusStackStart, 20.5},
        {"torus flash burst 20.5-21.5 s", 20.5, 21.5},
        {"fan with flashes 58-68 s", 58, timeline::captureTime},
        {"tower with flashes 82-98 s", 82, 98},
        {"scene: blob 0-11.03 s", -1, timeline::torusStackStart},
        {"scene: torus 11.03-23.99 s", timeline::torusStackStart, timeline::objectFanStart},
        {"scene: fan 23.99-68 s", timeline::objectFanStart, timeline::captureTime},
        {"scene: tower 68-99.5 s", timeline::captureTime, 1000},
        {"whole show", -1, 1000},
    };
    std::vector<Stats> stretchStats;
    for (const auto& stretch : stretches) {
        stretchStats.push_back(statsOf(framesBetween(show, stretch.from, stretch.to)));
        printRow(stretch.name, stretchStats.back(), base);
    }

    // Hitches: frames slower than twice their stretch's median, and where the
    // slowest frame of each stretch fell, with the processor time it took (a
    // frame that waited for the processor took little of it).
    std::printf("\n| %-29s | %16s | %20s | %13s | %13s |\n", "stretch", "above 2 x median",
                "worst / median at", "its process", "its main CPU");
    std::printf("|%s|%s|%s|%s|%s|\n", std::string(31, '-').c_str(), std::string(18, '-').c_str(),
                std::string(22, '-').c_str(), std::string(15, '-').c_str(),
                std::string(15, '-').c_str());
    for (size_t i = 0; i < stretchStats.size(); ++i) {
        const Stats& s = stretchStats[i];
        std::printf("| %-29s | %16d | %5.2f at %9.3f s | %10.2f ms | %10.2f ms |\n",
                    stretches[i].name, s.hitches, s.median > 0 ? s.worst / s.median : 0.0,
                    s.worstAt, s.worstProcessCpu * 1000, s.worstThreadCpu * 1000);
    }

    auto single = [&](const char* name, size_t index) {
        if (index >= show.size()) return;
        std::printf("%-24s %7.2f ms wall, %7.2f ms process CPU, %7.2f ms main CPU (t = %.3f s)\n",
                    name, show[index].wall * 1000, show[index].processCpu * 1000,
                    show[index].threadCpu * 1000, show[index].demoTime);
    };
    std::printf("\n");
    single("first frame:", 0);
    for (size_t i = 0; i < show.size(); ++i)
        if (show[i].demoTime > timeline::captureTime) {
            single("capture frame:", i);
            break;
        }
    std::printf("start-up (process start to first swap): %.3f s\n", startup);
    std::printf("peak resident memory: %.1f MiB (the show's peak %.1f MiB; %.1f MiB once loaded)\n",
                peakResidentMiB(), peakAfterShow, residentAfterStart);
    std::printf(
        "machine: %ld cores; other programs used %.2f cores on average during the run "
        "(%.0f s); load average at the end %.2f %.2f %.2f\n",
        sysconf(_SC_NPROCESSORS_ONLN), othersCores, wall, load[0], load[1], load[2]);
    fs::remove_all(work);
    return 0;
}
