// State-variable filter (trapezoidal integration): stable under fast cutoff
// sweeps, which the risers and filter envelopes of the music rely on.
#pragma once

namespace music {

enum class FilterMode { LowPass, BandPass, HighPass };

class Filter {
public:
    explicit Filter(FilterMode mode = FilterMode::LowPass);

    // Cutoff in Hz (kept between 10 Hz and 45% of the sample rate) and
    // resonance as Q (0.5 is gentle, 0.707 flat, 5 and more rings).
    void set(double cutoff, double q, double sampleRate);
    float process(float input) {
        const float v3 = input - state2;
        const float v1 = a1 * state1 + a2 * v3;
        const float v2 = state2 + a2 * state1 + a3 * v3;
        state1 = 2.0f * v1 - state1;
        state2 = 2.0f * v2 - state2;
        switch (mode) {
        case FilterMode::LowPass: return v2;
        case FilterMode::BandPass: return v1;
        case FilterMode::HighPass: return input - k * v1 - v2;
        }
        return v2;
    }
    void reset();

private:
    FilterMode mode;
    float g = 0.0f, k = 1.0f, a1 = 0.0f, a2 = 0.0f, a3 = 0.0f;
    float state1 = 0.0f, state2 = 0.0f;
};

}  // namespace music
