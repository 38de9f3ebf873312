// live-sync FIFO TITLE MUSIC SECONDS [--pause-at S --pause-for S]: how far the
// picture of a running show is from the music a listener hears. Start it,
// then the show with SDL's disk audio driver writing into FIFO
// (SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=FIFO SDL_DISKAUDIODELAY=23).
//
// The listener: the pipe, shrunk to one page (1024 stereo frames), is
// drained at exactly 44,100 frames a second in steps of 10 ms on the
// monotonic clock; a step whose bytes have not arrived waits for them and
// the schedule goes on from there, as a device that starved would. With
// --pause-at the reader stops for --pause-for seconds once it has read that
// much, and the show's device stalls behind the full pipe. Each step is
// matched against MUSIC decoded by the show's own decoder, which gives the
// music's time heard at every moment.
//
// The picture: the window titled TITLE is read about every 5 ms. Its
// outermost 32 columns on either side are where the captured backdrop shows;
// from 82 to 83 s of demo time it slides down by the window's height a second,
// so its offset against the backdrop read at 81.58 s of music (or 78 s) is
// the picture's demo time. The capture at 68 s shows as the first picture that
// looks like the backdrop read at 75 s of music.
//
// Prints, for every slide (each pass of a loop), the picture's time minus the
// music's heard at the same moment (mean, least, most over the slide), and
// for the capture the music heard when it showed.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/demo/ToolSupport.h"
#include "tests/support/FileBytes.h"

namespace {

constexpr int rate = 44100;
constexpr int stepFrames = 441;  // 10 ms
constexpr int stripWidth = 32;

double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

void sleepUntil(double seconds) {
    timespec t;
    t.tv_sec = static_cast<time_t>(seconds);
    t.tv_nsec = static_cast<long>((seconds - static_cast<double>(t.tv_sec)) * 1e9);
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
    }
}

// One step of what the listener heard: its samples and when it was heard.
struct Step {
    double heardAt;
    std::vector<int16_t> samples;  // stereo
};

// One look at the window: when, and the grey levels of its two edge strips,
// row by row (stripWidth left columns, then stripWidth right ones).
struct Look {
    double at;
    int height;
    std::vector<uint8_t> strips;
};

void readSteps(const std::string& fifo, double seconds, double pauseAt, double pauseFor,
               std::vector<Step>& steps, std::atomic<bool>& done) {
    const int fd = open(fifo.c_str(), O_RDONLY);
    if (fd < 0) {
        std::perror("live-sync: open");
        done = true;
        return;
    }
    fcntl(fd, F_SETPIPE_SZ, 4096);
    double next = 0;
    bool paused = false;
    const size_t bytes = 4 * stepFrames;
    for (;;) {
        std::vector<int16_t> samples(2 * stepFrames);
        size_t got = 0;
        while (got < bytes) {
            const ssize_t n = read(fd, reinterpret_cast<char*>(samples.data()) + got, bytes - got);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
        }
        if (got < bytes) break;
        const double arrived = now();
        if (next == 0) next = arrived;
        // Heard when its turn comes, or when it arrives after that.
        const double heard = std::max(next, arrived);
        steps.push_back({heard, std::move(samples)});
        next = heard + static_cast<double>(stepFrames) / rate;
        const double readSeconds = static_cast<double>(steps.size() * stepFrames) / rate;
        if (!paused && pauseFor > 0 && readSeconds >= pauseAt) {
            paused = true;
            next += pauseFor;
        }
        if (readSeconds >= seconds) break;
        sleepUntil(next);
    }
    close(fd);
    done = true;
}

int ignoreErrors(Display*, XErrorEvent*) { return 0; }

void watchWindow(const std::string& title, std::vector<Look>& looks, std::atomic<bool>& done) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return;
    XSetErrorHandler(ignoreErrors);
    Window window = 0;
    while (!done && !(window = findByTitle(display, DefaultRootWindow(display), title)))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    while (!done) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, window, &attributes)) break;
        const double before = now();
        XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                                  static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        const double after = now();
        if (!image) break;
        Look look{0.5 * (before + after), image->height, {}};
        look.strips.resize(static_cast<size_t>(2 * stripWidth * image->height));
        for (int y = 0; y < image->height; ++y)
            for (int c = 0; c < 2 * stripWidth; ++c) {
                const int x = c < stripWidth ? c : image->width - 2 * stripWidth + c;
                const unsigned long p = XGetPixel(image, x, y);
                look.strips[static_cast<size_t>(y * 2 * stripWidth + c)] =
                    static_cast<uint8_t>((((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3);
            }
        XDestroyImage(image);
        looks.push_back(std::move(look));
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    XCloseDisplay(display);
}

// The music frame whose samples are those of `heard` from `from` on for
// `count` frames (within 2 steps each), trying `guess` first; -1 for none.
long findInMusic(const std::vector<int16_t>& music, const int16_t* heard, size_t count,
                 long guess) {
    auto matches = [&](long j) {
        if (j < 0 || static_cast<size_t>(j) + count > music.size() / 2) return false;
        for (size_t k = 0; k < 2 * count; ++k)
            if (std::abs(heard[k] - music[2 * static_cast<size_t>(j) + k]) > 2) return false;
        return true;
    };
    if (matches(guess)) return guess;
    for (long j = 0; static_cast<size_t>(j) + count <= music.size() / 2; ++j) {
        if (std::abs(heard[0] - music[2 * static_cast<size_t>(j)]) > 2) continue;
        if (matches(j)) return j;
    }
    return -1;
}

// The share of strip pixels of `look` from row `offset` on that differ by
// more than 24 levels from `reference` `offset` rows higher.
double unlike(const Look& look, const Look& reference, int offset) {
    int differ = 0, total = 0;
    const int width = 2 * stripWidth;
    for (int y = offset; y < look.height; ++y)
        for (int c = 0; c < width; ++c) {
            const int a = look.strips[static_cast<size_t>(y * width + c)];
            const int b = reference.strips[static_cast<size_t>((y - offset) * width + c)];
            differ += std::abs(a - b) > 24;
            ++total;
        }
    return total ? static_cast<double>(differ) / total : 1.0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: live-sync FIFO TITLE MUSIC SECONDS [--pause-at S --pause-for S]\n");
        return 2;
    }
    double pauseAt = 0, pauseFor = 0;
    for (int i = 5; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--pause-at") == 0) pauseAt = std::atof(argv[i + 1]);
        if (std::strcmp(argv[i], "--pause-for") == 0) pauseFor = std::atof(argv[i + 1]);
    }
    const std::vector<int16_t> music = decodeMusic(readFileBytes(argv[3]), rate);
    if (music.empty()) {
        std::fprintf(stderr, "live-sync: cannot decode \"%s\"\n", argv[3]);
        return 1;
    }

    std::vector<Step> steps;
    std::vector<Look> looks;
    std::atomic<bool> done{false};
    std::thread listener(readSteps, std::string(argv[1]), std::atof(argv[4]), pauseAt, pauseFor,
                         std::ref(steps), std::ref(done));
    std::thread watcher(watchWindow, std::string(argv[2]), std::ref(looks), std::ref(done));
    listener.join();
    watcher.join();

    // The music heard: step by step, where in the music it is (seconds), or
    // below 0 for silence or no match.
    std::vector<double> musicAt(steps.size(), -1);
    long guess = -1;
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::vector<int16_t>& s = steps[i].samples;
        size_t first = 0;
        while (first < stepFrames && s[2 * first] == 0 && s[2 * first + 1] == 0) ++first;
        if (stepFrames - first < 64) continue;
        const long j = findInMusic(music, s.data() + 2 * first, stepFrames - first, guess);
        if (j < 0) continue;
        musicAt[i] = static_cast<double>(j - static_cast<long>(first)) / rate;
        guess = j - static_cast<long>(first) + stepFrames;
    }
    // The music's time heard at `at`, or below 0.
    auto heardAt = [&](double at) {
        auto it = std::upper_bound(steps.begin(), steps.end(), at,
                                   [](double t, const Step& step) { return t < step.heardAt; });
        if (it == steps.begin()) return -1.0;
        const size_t i = static_cast<size_t>(it - steps.begin()) - 1;
        const double into = at - steps[i].heardAt;
        if (musicAt[i] < 0 || into > static_cast<double>(stepFrames) / rate) return -1.0;
        return musicAt[i] + into;
    };
    const double stepSeconds = static_cast<double>(stepFrames) / rate;
    const double listened = steps.empty() ? 0 : steps.back().heardAt - steps.front().heardAt;
    std::printf(
        "heard %.1f s of sound in %.1f s (waiting %.1f s for it), %zu looks at the "
        "window\n",
        static_cast<double>(steps.size()) * stepSeconds, listened,
        listened - static_cast<double>(steps.size() - 1) * stepSeconds, looks.size());

    // The backdrops to compare with, the first time the music is at 81.58 s
    // (or, in a show whose picture ends before the music gets there, at 78 s)
    // and at 75 s: the picture then lies between the capture and the slide.
    const Look* atSlide = nullptr;
    const Look* before = nullptr;
    const Look* atCapture = nullptr;
    for (const Look& look : looks) {
        const double m = heardAt(look.at);
        if (!atSlide && m >= 81.58 && m < 81.7) atSlide = &look;
        if (!before && m >= 78.0 && m < 78.2) before = &look;
        if (!atCapture && m >= 75.0 && m < 75.2) atCapture = &look;
    }
    if (!atSlide) atSlide = before;

    // The capture: the first look like the backdrop once the music nears 68 s.
    if (atCapture) {
        for (const Look& look : looks) {
            const double m = heardAt(look.at);
            if (m < 66.5 || m > 70) continue;
            if (unlike(look, *atCapture, 0) < 0.15) {
                std::printf(
                    "capture (68 s) shown while the music heard is at %.3f s: picture "
                    "minus music %+.3f s\n",
                    m, 68.0 - m);
                break;
            }
        }
    }

    // Every slide: the looks from 82 to about 82.8 s of demo time, a pass
    // ending where the music heard goes back.
    if (!atSlide) return 0;
    int pass = 0;
    double lastMusic = -1;
    std::vector<double> offsets;
    double slideAt = 0;
    auto report = [&] {
        if (offsets.empty()) return;
        double sum = 0;
        for (double o : offsets) sum += o;
        std::printf(
            "pass %d, slide %.1f s into the listening: picture minus music %+.3f s (from %+.3f "
            "to %+.3f, %zu looks)\n",
            pass + 1, slideAt - steps.front().heardAt, sum / offsets.size(),
            *std::min_element(offsets.begin(), offsets.end()),
            *std::max_element(offsets.begin(), offsets.end()), offsets.size());
        offsets.clear();
    };
    for (const Look& look : looks) {
        const double m = heardAt(look.at);
        if (m < 0) continue;
        if (m < lastMusic - 0.5) {
            report();
            ++pass;
        }
        lastMusic = m;
        if (m < 79.0 || m > 83.2 || look.height != atSlide->height) continue;
        int best = -1;
        double bestUnlike = 1;
        for (int offset = 0; offset <= look.height * 5 / 6; ++offset) {
            const double u = unlike(look, *atSlide, offset);
            if (u < bestUnlike) {
                bestUnlike = u;
                best = offset;
            }
        }
        if (best < 1 || bestUnlike > 0.2) continue;
        const double picture = 82.0 + (best + 0.5) / look.height;
        if (offsets.empty()) slideAt = look.at;
        offsets.push_back(picture - m);
    }
    report();
    return 0;
}
