// The synthesiser's building blocks, each against what a listener relies on:
// pitch, filter slopes, envelope shapes, reverb decay, the cue grid.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "math/Pi.h"
#include "tools/Random.h"
#include "tools/music/BeatGrid.h"
#include "tools/music/Envelope.h"
#include "tools/music/Filter.h"
#include "tools/music/Oscillator.h"
#include "tools/music/Reverb.h"
#include "tools/music/StereoBuffer.h"

using namespace music;

namespace {

constexpr int rate = 44100;

// Gain in dB of a filter for a steady sine, measured after it settles.
double filterGainDb(FilterMode mode, double cutoff, double q, double frequency) {
    Filter filter(mode);
    filter.set(cutoff, q, rate);
    double in = 0.0, out = 0.0;
    for (int i = 0; i < rate; ++i) {
        const float x = static_cast<float>(std::sin(2.0 * pi<double> * frequency * i / rate));
        const float y = filter.process(x);
        if (i >= rate / 2) {
            in += x * x;
            out += y * y;
        }
    }
    return 10.0 * std::log10(out / in);
}

TEST(SynthTest, FilterSlopes) {
    struct Case {
        FilterMode mode;
        double frequency;
        double low, high;  // gain range in dB, cutoff 1 kHz, Q 0.707 (band peak = Q)
    };
    const Case cases[] = {
        {FilterMode::LowPass, 100.0, -0.5, 0.5},     {FilterMode::LowPass, 1000.0, -4.0, -2.0},
        {FilterMode::LowPass, 8000.0, -40.0, -30.0}, {FilterMode::HighPass, 100.0, -45.0, -35.0},
        {FilterMode::HighPass, 8000.0, -0.5, 0.5},   {FilterMode::BandPass, 1000.0, -3.5, -2.5},
        {FilterMode::BandPass, 100.0, -21.5, -18.5},
    };
    for (const Case& c : cases) {
        const double gain = filterGainDb(c.mode, 1000.0, 0.707, c.frequency);
        EXPECT_GT(gain, c.low) << static_cast<int>(c.mode) << " at " << c.frequency;
        EXPECT_LT(gain, c.high) << static_cast<int>(c.mode) << " at " << c.frequency;
    }
}

TEST(SynthTest, ResonantSweepStaysBounded) {
    // Cutoff swept from 20 Hz past the top of the range at high Q, with noise
    // in: the trapezoidal filter must neither blow up nor go NaN.
    Filter filter(FilterMode::LowPass);
    Random noise(7);
    float peak = 0.0f;
    for (int i = 0; i < rate; ++i) {
        if (i % 16 == 0) filter.set(20.0 * std::pow(1500.0, double(i) / rate), 20.0, rate);
        const float y = filter.process(noise.white());
        ASSERT_TRUE(std::isfinite(y));
        peak = std::max(peak, std::fabs(y));
    }
    EXPECT_LT(peak, 40.0f);
}

TEST(SynthTest, OscillatorsHoldPitchAndRange) {
    for (Waveform waveform :
         {Waveform::Sine, Waveform::Saw, Waveform::Square, Waveform::Triangle}) {
        Oscillator oscillator(waveform, 0.25);
        const double increment = noteFrequency(69.0) / rate;  // A 440
        int crossings = 0;
        float previous = oscillator.next(increment), peak = 0.0f;
        double mean = 0.0;
        for (int i = 1; i < rate; ++i) {
            const float s = oscillator.next(increment);
            crossings += previous < 0.0f && s >= 0.0f;
            peak = std::max(peak, std::fabs(s));
            mean += s;
            previous = s;
        }
        EXPECT_NEAR(crossings, 440, 1) << static_cast<int>(waveform);
        EXPECT_LT(peak, 1.1f) << static_cast<int>(waveform);
        EXPECT_NEAR(mean / rate, 0.0, 0.01) << static_cast<int>(waveform);
    }
    EXPECT_NEAR(noteFrequency(57.0), 220.0, 1e-9);
    EXPECT_NEAR(noteFrequency(60.0), 261.6256, 1e-3);
}

TEST(SynthTest, EnvelopeShapes) {
    const Envelope envelope(0.1f, 0.2f, 0.5f, 0.3f);
    struct Case {
        float t, gate, level;
    };
    const Case cases[] = {
        {-0.1f, 1.0f, 0.0f},                          // before note-on
        {0.05f, 1.0f, 0.5f},                          // half way up the attack
        {0.1f, 1.0f, 1.0f},                           // top of the attack
        {0.3f, 1.0f, 0.5f + 0.5f * std::exp(-1.0f)},  // one decay time constant
        {2.0f, 3.0f, 0.5f},                           // settled on sustain
        {2.3f, 2.0f, 0.5f * std::exp(-1.0f)},         // one release time constant
        {0.08f, 0.05f, 0.5f * std::exp(-0.1f)},       // released during the attack
    };
    for (const Case& c : cases)
        EXPECT_NEAR(envelope.level(c.t, c.gate), c.level, 2e-3) << c.t << " held " << c.gate;
    // Past its length a note is below -50 dB, so cutting it there is silent.
    for (float gate : {0.05f, 1.0f}) {
        const float end = envelope.length(gate);
        EXPECT_LT(envelope.level(end, gate), 0.0032f);
        EXPECT_GT(envelope.level(end - 0.5f, gate), 0.0032f);
    }
    // A percussive envelope ends with its decay even when held long.
    const Envelope pluck(0.001f, 0.05f, 0.0f, 0.05f);
    EXPECT_LT(pluck.length(10.0f), 1.0f);
    EXPECT_LT(pluck.level(0.7f, 10.0f), 0.0032f);
}

TEST(SynthTest, CuesSnapToTheGridNeverEarlierThanAllowed) {
    const BeatGrid grid(10.0, 0.4);  // sixteenths every 0.1 s
    struct Case {
        double t, lead, expected;
    };
    const Case cases[] = {
        {10.0, 0.0, 10.0},   {10.05, 0.0, 10.1}, {10.12, 0.03, 10.1},
        {10.14, 0.03, 10.2}, {9.96, 0.05, 10.0}, {9.5, 0.0, 9.5},
    };
    for (const Case& c : cases) EXPECT_NEAR(grid.snap(c.t, c.lead), c.expected, 1e-9) << c.t;
    EXPECT_NEAR(grid.at(2), 13.2, 1e-9);
    EXPECT_NEAR(grid.at(-1, 4), 8.8, 1e-9);
    EXPECT_NEAR(grid.bar(), 1.6, 1e-12);
}

TEST(SynthTest, ReverbTailDecaysAndSpreads) {
    StereoBuffer send(rate, 4 * rate), out(rate, 4 * rate);
    send.add(0, 1.0f, 1.0f);
    Reverb(0.84f, 0.3f, 0.02f).process(send, out, 1.0f);
    auto energy = [&](double from, double to, int channel) {
        double sum = 0.0;
        for (size_t f = static_cast<size_t>(from * rate); f < static_cast<size_t>(to * rate); ++f) {
            const float s = channel == 0 ? out.left(f) : out.right(f);
            sum += s * s;
        }
        return sum;
    };
    EXPECT_EQ(energy(0.0, 0.019, 0), 0.0) << "pre-delay";
    const double early = energy(0.0, 0.5, 0);
    EXPECT_GT(early, 0.0);
    EXPECT_LT(energy(3.0, 4.0, 0), early * 1e-6);
    // Left and right differ: the tail has width.
    double difference = 0.0;
    for (size_t f = 0; f < static_cast<size_t>(rate); ++f)
        difference += std::fabs(out.left(f) - out.right(f));
    EXPECT_GT(difference, 0.1);
}

TEST(SynthTest, BusDropsWritesOutsideIt) {
    StereoBuffer bus(rate, 10);
    bus.add(-1, 1.0f, 1.0f);
    bus.add(10, 1.0f, 1.0f);
    bus.add(9, 0.5f, -0.5f);
    EXPECT_EQ(bus.left(9), 0.5f);
    EXPECT_EQ(bus.right(9), -0.5f);
    EXPECT_EQ(bus.frameAt(0.5 / rate), 1);
}

TEST(SynthTest, NoiseIsSeededAndUniform) {
    Random a(3), b(3), c(4);
    double sum = 0.0;
    int differs = 0;
    for (int i = 0; i < 100000; ++i) {
        const float x = a.white();
        ASSERT_EQ(x, b.white());
        ASSERT_GE(x, -1.0f);
        ASSERT_LT(x, 1.0f);
        differs += x != c.white();
        sum += x;
    }
    EXPECT_NEAR(sum / 100000, 0.0, 0.01);
    EXPECT_GT(differs, 99000);
    Random d(5);
    for (int i = 0; i < 1000; ++i) {
        const int k = d.below(7);
        ASSERT_GE(k, 0);
        ASSERT_LT(k, 7);
    }
}

}  // namespace
