// How fast a picture held still draws, against the same moment playing: the
// real show in development mode (real-time clock, 1024 x 768, vsync off) is
// brought to each moment, plays 60 frames from it, is brought there again
// and held still with Space (as a viewer would press it) for 60 frames. Each
// frame is timed from one buffer swap to the next, in wall and processor
// time; the figures are medians over the frames and then over fresh
// processes (--rounds, default 3). The moments are the fan under the image
// flashes (62 s) and the finale (90 s).
//   held-frame [DATA_FOLDER] [--rounds N]
#include <SDL/SDL.h>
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

const double moments[] = {62, 90};
constexpr int framesEach = 60;

void pressSpace() {
    for (const bool down : {true, false}) {
        SDL_Event event = {};
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        event.key.keysym.sym = SDLK_SPACE;
        SDL_PushEvent(&event);
    }
}

// Prints "playing|held MOMENT WALL CPU" for every timed frame.
class Held : public Demo {
public:
    Held() { setDevelopmentMode(true); }
    void onUpdate(float dt) override {
        if (frames == 0) {
            if (next == std::size(moments) * 2) {
                quit();
                return;
            }
            reach(moments[next / 2]);
            // The hold starts from the moment reached, with the next frame.
            if (next % 2 == 1) pressSpace();
        }
        Demo::onUpdate(dt);
    }
    void swapBuffers() override {
        Demo::swapBuffers();
        const double wall = clockSeconds(CLOCK_MONOTONIC);
        const double cpu = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
        // The first frame of each phase takes the jump; it is not timed.
        if (frames >= 2)
            std::printf("%s %g %.6f %.6f\n", next % 2 == 1 ? "held" : "playing", moments[next / 2],
                        wall - lastWall, cpu - lastCpu);
        lastWall = wall;
        lastCpu = cpu;
        if (++frames == framesEach + 2) {
            if (next % 2 == 1) pressSpace();  // let go
            frames = 0;
            ++next;
        }
    }
    size_t next = 0;
    int frames = 0;
    double lastWall = 0, lastCpu = 0;
};

int child(const fs::path& work) {
    if (chdir(work.c_str()) != 0) return 1;
    Held show;
    if (!show.isConfigured()) return 1;
    show.run(1024, 768, false, "held frame", false, true);
    return show.failed() ? 1 : 0;
}

std::string runChild(const char* self, const fs::path& work) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "";
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], 1);
        close(pipeEnds[0]);
        execl(self, self, "--child", work.c_str(), static_cast<char*>(nullptr));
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
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0) return child(argv[2]);
    fs::path data = DOZIVI_DATA_DIR;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (arg.rfind("--", 0) == 0) {
            std::fprintf(stderr, "usage: held-frame [DATA_FOLDER] [--rounds N]\n");
            return 2;
        } else {
            data = arg;
        }
    }
    data = fs::absolute(data);
    const fs::path work = fs::temp_directory_path() / ("dozivi-held-" + std::to_string(getpid()));
    fs::create_directories(work);
    for (const char* name : {"vorsel.zip", "tulvo3.mp3"})
        fs::create_symlink(data / name, work / name);
    std::ofstream(work / "demo.xml")
        << "<demo><init><screen x=\"1024\" y=\"768\" fullscreen=\"false\" vsync=\"false\"/>"
           "</init><stuff start=\"0\"><effect num=\"3\" cam=\"1\"/></stuff></demo>";
    const std::string self = fs::canonical("/proc/self/exe");

    // (kind, moment) -> each round's median wall and processor time a frame
    std::map<std::pair<std::string, double>, std::vector<double>> walls, cpus;
    for (int round = 0; round < rounds; ++round) {
        std::map<std::pair<std::string, double>, std::vector<double>> wall, cpu;
        // Development mode's own lines (after each key) come in between.
        std::istringstream lines(runChild(self.c_str(), work));
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string kind;
            double moment = 0, w = 0, c = 0;
            if (!(words >> kind >> moment >> w >> c) || (kind != "held" && kind != "playing"))
                continue;
            wall[{kind, moment}].push_back(w);
            cpu[{kind, moment}].push_back(c);
        }
        for (auto& [key, values] : wall) walls[key].push_back(median(values));
        for (auto& [key, values] : cpu) cpus[key].push_back(median(values));
    }
    fs::remove_all(work);

    std::printf(
        "A picture held still against the same moment playing, --dev, 1024 x 768, "
        "medians of %d runs\n",
        rounds);
    std::printf(
        "| moment | playing: wall | processor | fps | held: wall | processor | fps | "
        "held / playing |\n|---|---|---|---|---|---|---|---|\n");
    for (double moment : moments) {
        const double playWall = median(walls[{"playing", moment}]);
        const double heldWall = median(walls[{"held", moment}]);
        std::printf(
            "| %4.0f s | %6.1f ms | %6.1f ms | %5.1f | %6.1f ms | %6.1f ms | %5.1f | %4.2f |\n",
            moment, playWall * 1000, median(cpus[{"playing", moment}]) * 1000,
            playWall > 0 ? 1 / playWall : 0, heldWall * 1000, median(cpus[{"held", moment}]) * 1000,
            heldWall > 0 ? 1 / heldWall : 0, playWall > 0 ? heldWall / playWall : 0);
    }
    return 0;
}
