/*
 * Computes a beat-strength curve for the two-channel 16-bit samples in interleaved, where each
 * even and odd pair is one frame. Time steps run at 60 per second, from the first multiple of 1/60
 * at or after from up to but not including to, and each step takes the 1024 frames that end there.
 * beatBands mixes those frames to mono and windows them, sums the capped magnitudes of 64 sampled
 * frequency bands, and returns one BeatFrame per step. meanAtBeatPhase averages those sums over
 * the steps whose position within a beat falls in a chosen phase window. For example, from 1.01
 * starts at step 61, which is time 1.01667.
 */
#include "BeatBands.h"

#include <algorithm>
#include <cmath>

std::vector<BeatFrame> beatBands(const std::vector<int16_t>& interleaved, int sampleRate,
                                 double from, double to) {
    constexpr int size = 1024;
    constexpr int bands = 64;
    const double pi = 3.14159265358979323846;
    // Windowed cosine and sine tables of the sampled bands.
    std::vector<double> cosines(bands * size), sines(bands * size);
    for (int n = 0; n < size; ++n) {
        // Hann window, zero at n = 0 and rising to one at the middle, so the cut ends of each
        // block add little leakage.
        const double window = 0.5 - 0.5 * std::cos(2.0 * pi * n / size);
        for (int b = 0; b < bands; ++b) {
            // Band b tests 8 * b cycles per 1024-frame block, so bands land on every eighth bin
            // from 0 to 504, and band 0 measures only the windowed mean.
            const double angle = 2.0 * pi * (8 * b) * n / size;
            cosines[b * size + n] = std::cos(angle) * window;
            sines[b * size + n] = std::sin(angle) * window;
        }
    }
    const size_t frames = interleaved.size() / 2;
    std::vector<BeatFrame> out;
    std::vector<double> mono(size);
    for (int k = static_cast<int>(std::ceil(from * 60.0)); k < to * 60.0; ++k) {
        const size_t end = static_cast<size_t>(k / 60.0 * sampleRate);
        // Skips a step whose block would start before frame 0 or run past the last frame, so early
        // steps and steps beyond the data produce no output.
        if (end < size || end > frames) continue;
        for (int n = 0; n < size; ++n) {
            const size_t f = end - size + n;
            // Adds left and right and divides by 65536, which is their average scaled to about
            // -1..1.
            mono[n] = (interleaved[2 * f] + interleaved[2 * f + 1]) / 65536.0;
        }
        double sum = 0.0;
        for (int b = 0; b < bands; ++b) {
            double re = 0.0, im = 0.0;
            for (int n = 0; n < size; ++n) {
                re += mono[n] * cosines[b * size + n];
                im += mono[n] * sines[b * size + n];
            }
            // Each band's magnitude is scaled by 4 / size and capped at 1, so sum lies between 0
            // and 64.
            sum += std::min(1.0, std::sqrt(re * re + im * im) * 4.0 / size);
        }
        out.push_back({k / 60.0, sum});
    }
    return out;
}

double meanAtBeatPhase(const std::vector<BeatFrame>& frames, double origin, double beatSeconds,
                       double early, double late) {
    double total = 0.0;
    int count = 0;
    for (const BeatFrame& frame : frames) {
        const double beats = (frame.time - origin) / beatSeconds;
        // Phase is the fraction of the current beat; a frame 2.25 beats after origin has phase
        // 0.25, and it counts when early <= 0.25 < late.
        const double phase = beats - std::floor(beats);
        if (phase >= early && phase < late) {
            total += frame.sum;
            ++count;
        }
    }
    // Returns 0 when no frame falls inside the phase window, which avoids dividing by zero.
    return count ? total / count : 0.0;
}
