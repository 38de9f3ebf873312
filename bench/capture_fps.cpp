// Capture speed of dozivi-capture at 1280x720 and 1920x1080: frames per second
// and CPU time per frame (the program's own and its threads', from wait4), for
// a stepped render-only run (stills mode keeping one frame) as the baseline
// and for the video capture, so the encoder's share shows as a ratio.
//   capture-fps [DATA_FOLDER] [SECONDS]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Timing {
    bool ok = false;
    double wall = 0;
    double cpu = 0;
};

Timing runCapture(const fs::path& folder, const std::vector<std::string>& arguments) {
    Timing timing;
    const std::string program = DOZIVI_BINARY_DIR "/capture/dozivi-capture";
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(folder.c_str()) != 0) _exit(126);
        if (!std::freopen("/dev/null", "w", stderr)) _exit(126);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(program.c_str(), argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage usage = {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return timing;
    timing.wall = std::chrono::duration<double>(Clock::now() - start).count();
    timing.cpu = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                 static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    timing.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return timing;
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path data = fs::absolute(argc > 1 ? argv[1] : DOZIVI_DATA_DIR);
    const double seconds = argc > 2 ? std::atof(argv[2]) : 3.0;
    const fs::path work = fs::temp_directory_path() / "dozivi-capture-fps";
    fs::remove_all(work);
    fs::create_directories(work);
    for (const char* name : {"demo.xml", "vorsel.zip", "tulvo3.mp3"})
        fs::create_symlink(data / name, work / name);

    // A stretch of the object fan, the show's busiest scene, at 60 fps.
    const double from = 40;
    const std::string to = std::to_string(from + seconds);
    const int frames = static_cast<int>(seconds * 60 + 0.5);
    for (const char* size : {"1280x720", "1920x1080"}) {
        const std::vector<std::string> range = {
            "--size", size, "--fps", "60", "--from", std::to_string(from), "--to", to};
        std::vector<std::string> render = {"--stills", (work / "stills").string(), "--every",
                                           "99.5"};
        render.insert(render.end(), range.begin(), range.end());
        std::vector<std::string> video = {(work / "capture.mp4").string()};
        video.insert(video.end(), range.begin(), range.end());

        // Alternate, twice each: the machine is shared and its speed drifts.
        Timing best[2];
        for (int round = 0; round < 2; ++round) {
            for (int kind = 0; kind < 2; ++kind) {
                const Timing t = runCapture(work, kind == 0 ? render : video);
                if (!t.ok) {
                    std::fprintf(stderr, "capture-fps: dozivi-capture failed at %s\n", size);
                    return 1;
                }
                if (!best[kind].ok || t.wall < best[kind].wall) best[kind] = t;
            }
        }
        const double size_mb = static_cast<double>(fs::file_size(work / "capture.mp4")) / 1e6;
        std::printf(
            "capture %-9s render only: %5.1f fps, %5.1f ms CPU/frame | video: %5.1f fps, "
            "%5.1f ms CPU/frame, %.2fx the render time, %.1f MB for %.0f s\n",
            size, frames / best[0].wall, 1000 * best[0].cpu / frames, frames / best[1].wall,
            1000 * best[1].cpu / frames, best[1].wall / best[0].wall, size_mb, seconds);
    }
    fs::remove_all(work);
    return 0;
}
