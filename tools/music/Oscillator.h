// A phase-accumulating oscillator with band-limited (polyBLEP) saw and pulse
// waves, so bright notes high up the keyboard do not alias audibly.
#pragma once

#include <cmath>

namespace music {

enum class Waveform { Sine, Saw, Square, Triangle };

class Oscillator {
public:
    explicit Oscillator(Waveform waveform = Waveform::Saw, double phase = 0.0);

    // Next sample in [-1, 1] for a frequency in cycles per sample (0 to 0.5).
    float next(double increment) {
        const double t = currentPhase;
        double value = 0.0;
        switch (waveform) {
        case Waveform::Sine: value = std::sin(6.283185307179586 * t); break;
        case Waveform::Saw: value = 2.0 * t - 1.0 - polyBlep(t, increment); break;
        case Waveform::Square: {
            const double t2 = t < 0.5 ? t + 0.5 : t - 0.5;
            value = (t < 0.5 ? 1.0 : -1.0) + polyBlep(t, increment) - polyBlep(t2, increment);
            break;
        }
        case Waveform::Triangle: value = t < 0.5 ? 4.0 * t - 1.0 : 3.0 - 4.0 * t; break;
        }
        currentPhase += increment;
        if (currentPhase >= 1.0) currentPhase -= 1.0;  // increments stay below one cycle
        return static_cast<float>(value);
    }
    double phase() const { return currentPhase; }

private:
    // Band-limited step correction for a discontinuity at phase 0, where t is
    // the phase and dt the increment, both in cycles.
    static double polyBlep(double t, double dt) {
        if (t < dt) {
            t /= dt;
            return t + t - t * t - 1.0;
        }
        if (t > 1.0 - dt) {
            t = (t - 1.0) / dt;
            return t * t + t + t + 1.0;
        }
        return 0.0;
    }

    Waveform waveform;
    double currentPhase;
};

// Frequency in Hz of a MIDI note number (69 = A 440 Hz); fractional notes bend.
double noteFrequency(double note);

}  // namespace music
