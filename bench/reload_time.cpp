// How long development mode takes from a data file renamed into place to the
// new picture: the real program (`dozivi --dev`, 1024 x 768, real time) is
// started at 62 s in a folder of its own; each of its three files in turn is
// copied under a temporary name and renamed over itself, several times, and
// timed from the rename to the line the show writes once the first frame with
// the new data is drawn. Beside it, the show's own figures: the whole reload
// from the change settling, and of it the reach back to the moment. The
// change settles 0.2 s after the rename before the show loads anything.
//   reload-time [DATA_FOLDER] [--rounds N]
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchClock.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const char* const files[] = {"vorsel.zip", "tulvo3.mp3", "demo.xml"};

std::vector<std::string> linesOf(const fs::path& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace

int main(int argc, char** argv) {
    fs::path data = DOZIVI_DATA_DIR;
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else
            data = argument;
    }
    const fs::path work = fs::temp_directory_path() / ("dozivi-reload-" + std::to_string(getpid()));
    fs::create_directories(work);
    for (const char* name : {"vorsel.zip", "tulvo3.mp3"}) fs::copy_file(data / name, work / name);
    std::ofstream(work / "demo.xml")
        << "<demo><init><screen x=\"1024\" y=\"768\" fullscreen=\"false\" vsync=\"false\"/></init>"
           "<stuff start=\"62\"><effect num=\"3\" cam=\"2\"/></stuff></demo>";

    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(work.c_str()) != 0) _exit(126);
        if (!freopen("stdout.txt", "w", stdout) || !freopen("stderr.txt", "w", stderr)) _exit(126);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        const std::string program = DOZIVI_BINARY_DIR "/demo/dozivi";
        execl(program.c_str(), program.c_str(), "--dev", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Start-up at 62 s takes well under a second here; leave it several.
    std::this_thread::sleep_for(std::chrono::seconds(5));

    std::printf(
        "reload-time: from a file renamed into place to the frame with its data drawn, "
        "the show at 62 s and on (median of %d)\n",
        rounds);
    std::printf("  %-11s %10s %10s %10s %8s\n", "file", "rename-ms", "reload-ms", "reach-ms",
                "worst-ms");
    bool ok = true;
    for (const char* name : files) {
        std::vector<double> total, reload, reach;
        for (int round = 0; round < rounds && ok; ++round) {
            const size_t before = linesOf(work / "stdout.txt").size();
            const fs::path temporary = work / (std::string(".") + name + ".new");
            fs::copy_file(work / name, temporary, fs::copy_options::overwrite_existing);
            const auto renamed = Clock::now();
            fs::rename(temporary, work / name);
            std::string line;
            while (line.empty() && Clock::now() - renamed < std::chrono::seconds(20)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                const std::vector<std::string> lines = linesOf(work / "stdout.txt");
                for (size_t i = before; i < lines.size(); ++i)
                    if (lines[i].find(" loaded again in ") != std::string::npos) line = lines[i];
            }
            if (line.empty()) {
                std::fprintf(stderr, "reload-time: no reload of %s came within 20 s\n", name);
                ok = false;
                break;
            }
            total.push_back(std::chrono::duration<double>(Clock::now() - renamed).count() * 1000);
            double seconds = 0, reaching = 0;
            std::sscanf(line.c_str() + line.find(" in ") + 4, "%lf s (%lf", &seconds, &reaching);
            reload.push_back(seconds * 1000);
            reach.push_back(reaching * 1000);
            std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        }
        if (!ok) break;
        std::printf("  %-11s %10.0f %10.0f %10.0f %8.0f\n", name, median(total), median(reload),
                    median(reach), *std::max_element(total.begin(), total.end()));
    }
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    std::error_code ignored;
    fs::remove_all(work, ignored);
    return ok ? 0 : 1;
}
