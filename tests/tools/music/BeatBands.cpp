/*
 * Turns interleaved stereo 16-bit PCM into one band-sum frame per sixtieth of a second, then
 * averages those sums by where they fall within a beat grid. beatBands mixes the 1024 samples
 * ending at each frame time to mono, applies a Hann window, runs a real FFT through kiss_fftr and
 * adds the capped magnitudes of every eighth bin. meanAtBeatPhase works on the frames that
 * beatBands returns. The FFT configuration is allocated once per call and freed before returning.
 */
#include "BeatBands.h"

#include <algorithm>
#include <cmath>

#include <kiss_fftr.h>

#include "math/Pi.h"

std::vector<BeatFrame> beatBands(const std::vector<int16_t>& interleaved, int sampleRate,
                                 double from, double to) {
    constexpr int size = 1024;
    constexpr int bands = 64;
    std::vector<float> window(size);
    for (int n = 0; n < size; ++n)
        window[n] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * pi<double> * n / size));
    kiss_fftr_cfg fft = kiss_fftr_alloc(size, 0, nullptr, nullptr);
    std::vector<kiss_fft_scalar> mono(size);
    std::vector<kiss_fft_cpx> spectrum(size / 2 + 1);
    const size_t frames = interleaved.size() / 2;
    std::vector<BeatFrame> out;
    // k counts sixtieths of a second: from = 0.5 starts at k = 30, and only times strictly below
    // `to` are kept.
    for (int k = static_cast<int>(std::ceil(from * 60.0)); k < to * 60.0; ++k) {
        const size_t end = static_cast<size_t>(k / 60.0 * sampleRate);
        // A frame is skipped when its window would start before the first sample or end past the
        // last, so the result can hold fewer frames than the range spans; at 44100 Hz, k = 1 gives
        // end = 735 < 1024 and is dropped.
        if (end < size || end > frames) continue;
        for (int n = 0; n < size; ++n) {
            const size_t f = end - size + n;
            // Dividing the sum of both channels by 65536 maps full scale to 1.0, because each
            // channel then adds 32768 / 65536 = 0.5.
            mono[n] = (interleaved[2 * f] + interleaved[2 * f + 1]) / 65536.0f * window[n];
        }
        kiss_fftr(fft, mono.data(), spectrum.data());
        double sum = 0.0;
        for (int b = 0; b < bands; ++b) {
            const kiss_fft_cpx& bin = spectrum[8 * b];
            // A sine of amplitude A lands in its bin as A·size/2, and the Hann window halves that
            // to A·size/4; the factor 4 / size brings it back to A.
            sum += std::min(1.0, std::hypot(bin.r, bin.i) * 4.0 / size);
        }
        out.push_back({k / 60.0, sum});
    }
    kiss_fftr_free(fft);
    return out;
}

double meanAtBeatPhase(const std::vector<BeatFrame>& frames, double origin, double beatSeconds,
                       double early, double late) {
    double total = 0.0;
    int count = 0;
    for (const BeatFrame& frame : frames) {
        const double beats = (frame.time - origin) / beatSeconds;
        // floor keeps the phase in [0, 1) even for frames before origin, where beats is negative.
        const double phase = beats - std::floor(beats);
        if (phase >= early && phase < late) {
            total += frame.sum;
            ++count;
        }
    }
    return count ? total / count : 0.0;
}
