/*
 * Renders effects that are not notes by adding a fresh stretch of frames into a stereo bus on each
 * call. The shared generator seeds each call's noise generators and draws phases, grain timings
 * and pans. Where a cutoff moves, filters are retuned every 16 samples. edgeFade ramps the ends so
 * that sounds cut off at any point do not click. No call here feeds a reverb send.
 */
#include "tools/music/EffectSynth.h"

#include <algorithm>
#include <cmath>

#include "math/Pi.h"
#include "tools/music/Filter.h"
#include "tools/music/Oscillator.h"

namespace music {

namespace {

constexpr double twoPi = 6.283185307179586;

// Short fades at both ends keep clicks out of cut-off sounds.
float edgeFade(float t, float length, float fade) {
    // Takes the smallest of 1 and the two ramps: with fade 0.01, t = 0.005 gives 0.5, and the last
    // 0.01 s falls linearly to 0 at length.
    return std::min({1.0f, t / fade, (length - t) / fade});
}

}  // namespace

EffectSynth::EffectSynth(uint64_t seed) : random(seed) {}

// Each side runs its own noise through a band-pass, with the right one centred 3% higher.
void EffectSynth::noiseSweep(StereoBuffer& bus, double start, double end, double fromHz,
                             double toHz, float fromGain, float toGain) {
    const int rate = bus.sampleRate();
    const long first = bus.frameAt(start);
    const int length = static_cast<int>((end - start) * rate);
    Filter left(FilterMode::BandPass), right(FilterMode::BandPass);
    Random noiseLeft(random.nextWord()), noiseRight(random.nextWord());
    const float seconds = static_cast<float>(end - start);
    for (int i = 0; i < length; ++i) {
        const float t = static_cast<float>(i) / rate;
        const float x = t / seconds;
        // Calls Filter::set, which evaluates tan, only once every 16 samples; between calls the
        // centre moves by small steps.
        if (i % 16 == 0) {
            // An exponential glide: from 200 to 2000 Hz, the midpoint x = 0.5 gives about 632 Hz,
            // the geometric mean.
            const double hz = fromHz * std::pow(toHz / fromHz, x);
            left.set(hz, 2.0, rate);
            right.set(hz * 1.03, 2.0, rate);
        }
        // The gain moves along x², so it stays near fromGain early on and changes fastest near the
        // end.
        const float gain = (fromGain + (toGain - fromGain) * x * x) * edgeFade(t, seconds, 0.01f);
        bus.add(first + i, left.process(noiseLeft.white()) * gain,
                right.process(noiseRight.white()) * gain);
    }
}

// Four saws with random start phases, detuned by about a tenth of a semitone. The even ones go
// left and the odd ones right, each side through a low-pass that opens from 400 Hz to 8 kHz (400 ×
// 20) over the span.
void EffectSynth::toneRiser(StereoBuffer& bus, double start, double end, float fromNote,
                            float toNote, float gain) {
    const int rate = bus.sampleRate();
    const long first = bus.frameAt(start);
    const int length = static_cast<int>((end - start) * rate);
    const float seconds = static_cast<float>(end - start);
    Oscillator saws[4] = {
        Oscillator(Waveform::Saw, random.unit()), Oscillator(Waveform::Saw, random.unit()),
        Oscillator(Waveform::Saw, random.unit()), Oscillator(Waveform::Saw, random.unit())};
    const double detune[4] = {-0.11, 0.13, -0.05, 0.07};  // semitones
    Filter left(FilterMode::LowPass), right(FilterMode::LowPass);
    for (int i = 0; i < length; ++i) {
        const float t = static_cast<float>(i) / rate;
        const float x = t / seconds;
        const double note = fromNote + (toNote - fromNote) * x;
        if (i % 16 == 0) {
            const double cutoff = 400.0 * std::pow(20.0, x);
            left.set(cutoff, 1.2, rate);
            right.set(cutoff, 1.2, rate);
        }
        float l = 0.0f, r = 0.0f;
        for (int k = 0; k < 4; ++k) {
            const float s = saws[k].next(noteFrequency(note + detune[k]) / rate);
            (k % 2 == 0 ? l : r) += s;
        }
        // The level rises as x², from silence at start to half of gain at end, under 10 ms edge
        // fades.
        const float level = gain * x * x * edgeFade(t, seconds, 0.01f) * 0.5f;
        bus.add(first + i, left.process(l) * level, right.process(r) * level);
    }
}

// A sine whose pitch falls from 124 Hz to 34 Hz with a 90 ms constant is saturated by tanh and
// decays over 0.7 s. On top sits noise through low-passes that close from about 5150 Hz towards
// 150 Hz with a 0.12 s constant; the right cutoff is 10% higher.
void EffectSynth::impact(StereoBuffer& bus, double time, float gain) {
    const int rate = bus.sampleRate();
    const long first = bus.frameAt(time);
    const int length = static_cast<int>(2.5 * rate);
    Filter darkLeft(FilterMode::LowPass), darkRight(FilterMode::LowPass);
    Random noiseLeft(random.nextWord()), noiseRight(random.nextWord());
    double phase = 0.0;
    for (int i = 0; i < length; ++i) {
        const float t = static_cast<float>(i) / rate;
        if (i % 16 == 0) {
            const double cutoff = 150.0 + 5000.0 * std::exp(-t / 0.12);
            darkLeft.set(cutoff, 0.8, rate);
            darkRight.set(cutoff * 1.1, 0.8, rate);
        }
        phase += (34.0 + 90.0 * std::exp(-t / 0.09)) / rate;
        const float boomEnv = (t < 0.003f ? t / 0.003f : 1.0f) * std::exp(-t / 0.7f);
        const float boom = static_cast<float>(std::tanh(1.8 * std::sin(twoPi * phase))) * boomEnv;
        const float noiseEnv = std::exp(-t / 0.35f) * edgeFade(t, 2.5f, 0.002f);
        // A 0.3 s ramp at both ends of the 2.5 s span, applied to boom and noise alike.
        const float fade = edgeFade(t, 2.5f, 0.3f);
        const float left = (boom * 0.8f + darkLeft.process(noiseLeft.white()) * noiseEnv) * fade;
        const float right = (boom * 0.8f + darkRight.process(noiseRight.white()) * noiseEnv) * fade;
        bus.add(first + i, left * gain, right * gain);
    }
}

void EffectSynth::reverseSwell(StereoBuffer& bus, double time, double length, float gain) {
    const int rate = bus.sampleRate();
    // Starts length seconds before time, so the swell ends exactly on time.
    const long first = bus.frameAt(time - length);
    const int count = static_cast<int>(length * rate);
    Filter left(FilterMode::HighPass), right(FilterMode::HighPass);
    left.set(2500.0, 0.6, rate);
    right.set(2700.0, 0.6, rate);
    Random noiseLeft(random.nextWord()), noiseRight(random.nextWord());
    const float seconds = static_cast<float>(length);
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / rate;
        // Rises exponentially to 1 at the end, with a time constant of 0.3 × length, so it starts
        // at exp(-1/0.3) ≈ 0.036. The 4 ms edge fade takes the last frames to 0, so the stop is
        // abrupt but does not click.
        const float env = std::exp((t - seconds) / (seconds * 0.3f)) * edgeFade(t, seconds, 0.004f);
        bus.add(first + i, left.process(noiseLeft.white()) * env * gain,
                right.process(noiseRight.white()) * env * gain);
    }
}

// Places grains one after another. Each gap comes from the density at the current position, and
// then one grain of random.range(0.004, 0.05) s is written. A grain is either a square tone at its
// centre or band-passed noise, sample-and-held and shaped by a half-sine window. The first grain
// comes one gap after start.
void EffectSynth::grains(StereoBuffer& bus, double start, double end, float fromPerSecond,
                         float toPerSecond, float gain) {
    const int rate = bus.sampleRate();
    const double span = end - start;
    double t = start;
    while (t < end) {
        const float x = static_cast<float>((t - start) / span);
        const float density = fromPerSecond + (toPerSecond - fromPerSecond) * x;
        // Exponential gaps give an irregular, rain-like spacing.
        t += -std::log(1.0f - random.unit() * 0.999f) / density;
        if (t >= end) break;
        const float grainLength = random.range(0.004f, 0.05f);
        const int count = static_cast<int>(grainLength * rate);
        // Centres spread exponentially, from 200 Hz at unit 0 to 6000 Hz at unit 1.
        const double centre = 200.0 * std::pow(30.0, random.unit());
        const int hold = 1 + random.below(12);  // sample-and-hold for a crushed edge
        const bool tonal = random.below(3) == 0;
        float gainLeft, gainRight;
        panGains(random.range(-0.9f, 0.9f), gainLeft, gainRight);
        // Later grains are louder: the last factor runs from 0.5 at start to 1 at end.
        const float level = gain * random.range(0.3f, 1.0f) * (0.5f + 0.5f * x);
        Filter band(FilterMode::BandPass);
        band.set(centre, 3.0, rate);
        Random noise(random.nextWord());
        const long first = bus.frameAt(t);
        float held = 0.0f;
        double phase = 0.0;
        for (int i = 0; i < count; ++i) {
            const float u = static_cast<float>(i) / count;
            float value;
            if (tonal) {
                phase += centre / rate;
                // Phase minus its floor is the fraction of a cycle, so this gives a ±0.5 square
                // wave at the centre frequency.
                value = phase - std::floor(phase) < 0.5 ? 0.5f : -0.5f;
            } else {
                value = band.process(noise.white()) * 2.0f;
            }
            // Each value is held for hold samples; with hold 1, every sample passes through
            // unchanged.
            if (i % hold == 0) held = value;
            // Half a sine period across the grain: 0 at both ends and 1 in the middle.
            const float env = std::sin(pi<float> * u);
            bus.add(first + i, held * env * level * gainLeft, held * env * level * gainRight);
        }
    }
}

}  // namespace music
