// Hann-windowed magnitude spectrum over kissfft's real FFT.
#include "sound/SpectrumAnalyser.h"

#include <kiss_fftr.h>

#include <algorithm>
#include <cmath>

#include "math/Pi.h"

SpectrumAnalyser::SpectrumAnalyser()
    : fft(kiss_fftr_alloc(windowSize, 0, nullptr, nullptr)),
      window(windowSize),
      weighted(windowSize),
      spectrum(2 * (bandCount + 1)),
      magnitudes(bandCount, 0.0f) {
    // Periodic Hann window: its coefficients sum to windowSize / 2, so a sine
    // of amplitude A centred on a band yields |X| = A * windowSize / 4 there.
    for (int n = 0; n < windowSize; ++n)
        window[static_cast<size_t>(n)] =
            static_cast<float>(0.5 - 0.5 * std::cos(2.0 * pi<double> * n / windowSize));
}

SpectrumAnalyser::~SpectrumAnalyser() { kiss_fftr_free(fft); }

void SpectrumAnalyser::setActive(bool active) {
    isActive = active;
    if (!active) std::fill(magnitudes.begin(), magnitudes.end(), 0.0f);
}

const float* SpectrumAnalyser::analyse(const float* samples) {
    if (!isActive || !fft) return magnitudes.data();
    for (size_t n = 0; n < weighted.size(); ++n) weighted[n] = samples[n] * window[n];
    kiss_fftr(fft, weighted.data(), reinterpret_cast<kiss_fft_cpx*>(spectrum.data()));
    // Twice |X| over the window's sum brings a full-scale sine to 1.0, and
    // fullScaleSine lifts that to the reading the show's beat is tuned for.
    const float scale = fullScaleSine * 4.0f / windowSize;
    for (size_t k = 0; k < magnitudes.size(); ++k)
        magnitudes[k] = scale * std::hypot(spectrum[2 * k], spectrum[2 * k + 1]);
    return magnitudes.data();
}

void SpectrumAnalyser::sampleBands(const float* bands, float* out, int count) {
    const float step = static_cast<float>(bandCount) / static_cast<float>(count);
    for (int i = 0; i < count; ++i) {
        int band = static_cast<int>(step * static_cast<float>(i));
        // Rounding can reach the end when count exceeds the band count.
        if (band >= bandCount) band = bandCount - 1;
        out[i] = bands[band] > 1.0f ? 1.0f : bands[band];
    }
}
