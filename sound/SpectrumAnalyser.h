// The spectrum unit: turns a window of 1024 mono samples into 512 band
// magnitudes, lowest band first, through a Hann window and a real FFT. A
// full-scale sine centred on a band reads `fullScaleSine` (24.0) there: music
// mixed well below full scale still fills the bands the show sums, and the
// sound system caps each band it hands out at 1.0. While inactive its bands are
// all zero.
#pragma once

#include <vector>

struct kiss_fftr_state;

class SpectrumAnalyser {
public:
    static constexpr int windowSize = 1024;
    static constexpr int bandCount = windowSize / 2;
    // What a full-scale sine centred on a band reads in that band.
    static constexpr float fullScaleSine = 24.0f;

    SpectrumAnalyser();
    ~SpectrumAnalyser();
    SpectrumAnalyser(const SpectrumAnalyser&) = delete;
    SpectrumAnalyser& operator=(const SpectrumAnalyser&) = delete;

    void setActive(bool active);
    bool active() const { return isActive; }

    // Analyses `windowSize` samples, oldest first, and returns the bands (all
    // zero while inactive). The result stays valid until the next call.
    const float* analyse(const float* samples);
    const float* bands() const { return magnitudes.data(); }

    // `count` values sampled evenly from `bands` (bandCount of them, lowest
    // first), not averaged, each capped at 1: what the sound system hands out.
    static void sampleBands(const float* bands, float* out, int count);

private:
    kiss_fftr_state* fft;
    bool isActive = false;
    std::vector<float> window;      // Hann coefficients
    std::vector<float> weighted;    // samples times the window
    std::vector<float> spectrum;    // interleaved complex FFT output, bandCount + 1 bins
    std::vector<float> magnitudes;  // bandCount bands
};
