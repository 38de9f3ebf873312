// show-meter [WIDTH HEIGHT [FPS]]: plays the show stepped from "demo.xml" in
// the working directory and measures every frame as it is drawn: its mean
// brightness (the mean of red, green and blue over all pixels, 0..255) and
// whether it is black (no pixel above 24). Writes one line per frame to
// standard output ("time mean black") and a summary of bright and black runs
// to standard error.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "capture/CaptureDemo.h"
#include "demo/Timeline.h"

namespace {

constexpr double brightLimit = 220;
constexpr int blackPixelLimit = 24;

struct Sample {
    double time;
    double mean;
    bool black;
};

// The mean of one frame's red, green and blue, and whether every pixel is
// black (none above blackPixelLimit in any channel).
Sample measure(double time, const std::vector<uint32_t>& pixels) {
    double sum = 0;
    bool black = true;
    for (uint32_t p : pixels) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        sum += r + g + b;
        if (r > blackPixelLimit || g > blackPixelLimit || b > blackPixelLimit) black = false;
    }
    return {time, pixels.empty() ? 0 : sum / (3.0 * pixels.size()), black};
}

// Prints the runs of consecutive frames for which `pick` holds.
template <class Pick>
int reportRuns(const std::vector<Sample>& samples, const char* what, Pick pick) {
    int frames = 0;
    for (size_t i = 0; i < samples.size();) {
        if (!pick(samples[i])) {
            ++i;
            continue;
        }
        size_t j = i;
        double peak = 0;
        while (j < samples.size() && pick(samples[j])) {
            if (samples[j].mean > peak) peak = samples[j].mean;
            ++j;
        }
        std::fprintf(stderr, "  %s %.3f-%.3f s (%zu frames, peak mean %.1f)\n", what,
                     samples[i].time, samples[j - 1].time, j - i, peak);
        frames += static_cast<int>(j - i);
        i = j;
    }
    return frames;
}

}  // namespace

int main(int argc, char** argv) {
    const int width = argc > 2 ? std::atoi(argv[1]) : 1024;
    const int height = argc > 2 ? std::atoi(argv[2]) : 768;
    const int fps = argc > 3 ? std::atoi(argv[3]) : timeline::beatFrameRate;
    if (width <= 0 || height <= 0 || fps <= 0) {
        std::fprintf(stderr, "usage: show-meter [WIDTH HEIGHT [FPS]]\n");
        return 2;
    }
    CaptureDemo show;
    if (!show.isConfigured()) return 1;
    const int frames =
        static_cast<int>(std::llround((timeline::showEnd - show.configuredStart()) * fps));
    std::vector<Sample> samples;
    show.capture(
        fps, frames, nullptr,
        [&](int, double time, const std::vector<uint32_t>& pixels) {
            samples.push_back(measure(time, pixels));
            std::printf("%.4f %.2f %d\n", time, samples.back().mean, samples.back().black ? 1 : 0);
            return true;
        },
        nullptr, nullptr);
    show.run(width, height, false, "show-meter", false, true);
    if (show.failed()) return 1;

    double highest = 0, sum = 0;
    for (const Sample& s : samples) {
        if (s.mean > highest) highest = s.mean;
        sum += s.mean;
    }
    std::fprintf(stderr, "%zu frames, mean brightness %.1f, highest %.1f\n", samples.size(),
                 samples.empty() ? 0 : sum / samples.size(), highest);
    const int bright =
        reportRuns(samples, "bright", [](const Sample& s) { return s.mean > brightLimit; });
    const int black = reportRuns(samples, "black", [](const Sample& s) { return s.black; });
    std::fprintf(stderr, "%d frames above %.0f, %d black frames\n", bright, brightLimit, black);
    return 0;
}
