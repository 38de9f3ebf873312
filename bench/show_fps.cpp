// Frames per second of each scene of the show, and the start-up time from
// launch to the first frame, at the configured window size, on this machine's
// GL. Runs the real Demo with the built data for a few seconds per scene.
//   show-fps [DATA_FOLDER] [SECONDS]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "demo/Demo.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

class TimedDemo : public Demo {
public:
    explicit TimedDemo(double seconds) : seconds(seconds) {}

    void onUpdate(float dtSeconds) override {
        const auto now = Clock::now();
        if (frames == 0) firstFrame = now;
        Demo::onUpdate(dtSeconds);
        ++frames;
        if (std::chrono::duration<double>(now - firstFrame).count() > seconds) quit();
    }

    double seconds;
    int frames = 0;
    Clock::time_point firstFrame;
};

}  // namespace

int main(int argc, char** argv) {
    const fs::path data = fs::absolute(argc > 1 ? argv[1] : DOZIVI_DATA_DIR);
    const double seconds = argc > 2 ? std::atof(argv[2]) : 4.0;
    const fs::path work = fs::temp_directory_path() / "dozivi-fps";
    fs::create_directories(work);
    for (const char* name : {"vorsel.zip", "tulvo3.mp3"}) {
        fs::remove(work / name);
        fs::create_symlink(data / name, work / name);
    }
    if (chdir(work.c_str()) != 0) return 1;

    const struct {
        const char* name;
        const char* start;
    } scenes[] = {{"blob", "3"},
                  {"torus stack", "13"},
                  {"object fan", "30"},
                  {"segment tower", "76"},
                  {"tower and flashes", "88"}};
    for (const auto& scene : scenes) {
        std::ofstream(work / "demo.xml")
            << "<demo><init><screen x=\"1024\" y=\"768\" fullscreen=\"false\" vsync=\"true\"/>"
               "</init><stuff start=\""
            << scene.start << "\"><effect num=\"3\" cam=\"2\"/></stuff></demo>";
        const auto launch = Clock::now();
        TimedDemo demo(seconds);
        if (!demo.isConfigured()) return 1;
        demo.run(demo.configuredWidth(), demo.configuredHeight(), false, "dozivi", true, true);
        const double startup = std::chrono::duration<double>(demo.firstFrame - launch).count();
        const double elapsed =
            std::chrono::duration<double>(Clock::now() - demo.firstFrame).count();
        std::printf("%-18s from %3s s: %6.1f fps, start-up %.2f s\n", scene.name, scene.start,
                    demo.frames / elapsed, startup);
    }
    fs::remove_all(work);
    return 0;
}
