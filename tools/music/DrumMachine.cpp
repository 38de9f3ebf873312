// Drum voices. The kick is a sine whose pitch falls fast from a click to a sub
// tone, then saturated, over a knock and a burst of noise: the sub fills the
// lowest spectrum band, and the knock and the burst reach every band the show's
// beat reads for a few hundredths of a second, which is what makes the beat
// follow the kick.
#include "tools/music/DrumMachine.h"

#include <algorithm>
#include <cmath>

#include "math/Pi.h"
#include "tools/music/Filter.h"
#include "tools/music/Oscillator.h"

namespace music {

namespace {

// Phases below are counted in cycles, so twoPi turns them into radians for std::sin.
constexpr double twoPi = 2.0 * pi<double>;

// Inharmonic partials of the metal voices (hats, cymbal), in Hz.
constexpr double metalPartials[6] = {263.0, 401.5, 527.3, 691.1, 857.9, 1183.7};

}  // namespace

// All per-hit variation, and the seeds of each hit's own noise generators, come from this one
// member.
DrumMachine::DrumMachine(uint64_t seed) : random(seed) {}

// Writes straight to bus through add rather than out, so the kick never reaches the reverb send.
// Each sample sums three layers: the pitch-swept, saturated body through a 170 Hz low-pass, the
// knock partials, and a band-limited noise burst.
void DrumMachine::kick(StereoBuffer& bus, double time, float velocity) {
    const int rate = bus.sampleRate();
    const long first = bus.frameAt(time);
    // The 0.36 s here matches the end of the tail fade below, so the hit ends at zero.
    const int length = static_cast<int>(0.36 * rate);
    // The sub pitch the sweep settles on, moved per hit by random.range(-0.4, 0.4) Hz.
    const double tail = 44.0 + random.range(-0.4f, 0.4f);
    // The knock sits on multiples of rate/128 Hz: the show's beat reads every
    // eighth band of a 1024-sample spectrum, and these are those bands. The
    // higher partials die away faster, like a beater on a tight skin.
    const double knock = rate / 128.0;
    constexpr int knockPartials = 8;
    // Drawing burst samples advances only this local generator; the shared one moves by a single
    // word per hit.
    Random click(random.nextWord());
    // A high-pass at 250 Hz followed by a low-pass at 11 kHz leaves the burst a band between those
    // edges.
    Filter attackLow(FilterMode::HighPass), attackHigh(FilterMode::LowPass);
    attackLow.set(250.0, 0.7, rate);
    attackHigh.set(11000.0, 0.7, rate);
    // The saturated body keeps its weight but not its overtones: those would
    // reach the beat's bands and hold them up long after the hit.
    Filter bodyTone(FilterMode::LowPass);
    bodyTone.set(170.0, 0.7, rate);
    double phase = 0.0;
    for (int i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / rate;
        // A fixed tail plus two falling exponentials. At t = 0 this is about 44 + 150 + 700 = 894
        // Hz, at 18 ms about 44 + 55 + 8 ≈ 107 Hz, and then it settles near the tail.
        const double frequency = tail + 150.0 * std::exp(-t / 0.018) + 700.0 * std::exp(-t / 0.004);
        // Accumulating phase keeps the wave continuous while the frequency slides; sin(2π f t)
        // with a changing f would jump.
        phase += frequency / rate;
        const double body = std::sin(twoPi * phase);
        // A linear rise over 1.5 ms, then an exponential decay with a 0.13 s time constant; at
        // 0.28 s that is about exp(-2.14) ≈ 0.12.
        double amp = t < 0.0015 ? t / 0.0015 : std::exp(-(t - 0.0015) / 0.13);
        // A linear ramp from 1 at 0.28 s to 0 at 0.36 s, the last frame of the hit.
        if (t > 0.28) amp *= (0.36 - t) / 0.08;  // fade the tail out
        // Dividing by tanh(2.6) brings a full-scale peak out at exactly 1, while smaller values
        // are lifted relatively more.
        const double driven = std::tanh(2.6 * body * amp) / std::tanh(2.6);
        double knocked = 0.0;
        // Partial n has level 0.45/√n and decays at 30 + 8n per second: partial 1 has a time
        // constant of about 26 ms, partial 8 about 11 ms.
        for (int n = 1; n <= knockPartials; ++n)
            knocked += std::sin(twoPi * n * knock * t) * (0.45 / std::sqrt(n)) *
                       std::exp(-t * (30.0 + 8.0 * n));
        // Ramps the knock in over its first millisecond so its onset does not click.
        knocked *= std::min(1.0, t / 0.001);
        // The attack: a short burst of noise over the whole band.
        const float burst = attackHigh.process(attackLow.process(click.white())) *
                            std::exp(-static_cast<float>(t) / 0.008f) * 1.4f;
        const float value = bodyTone.process(static_cast<float>(driven * 0.8)) +
                            static_cast<float>(knocked) + burst;
        // Left and right get the same value, so the kick sits in the centre.
        bus.add(first + i, value * velocity, value * velocity);
    }
}

// Two sine partials near 185 and 331 Hz start higher, glide down with a 10 ms constant and decay
// with a 45 ms constant. Under them, noise band-limited between about 1200 Hz and 9 kHz decays
// over 0.11 s. Everything ramps in over 1 ms and feeds the reverb send at 0.25.
void DrumMachine::snare(StereoBuffer& bus, double time, float velocity, float pan) {
    const int rate = bus.sampleRate();
    const long first = bus.frameAt(time);
    const int length = static_cast<int>(0.35 * rate);
    float gainLeft, gainRight;
    panGains(pan, gainLeft, gainRight);
    Filter noiseTone(FilterMode::HighPass);
    // The rattle's lower edge moves by random.range(-60, 60) Hz on each hit.
    noiseTone.set(1200.0 + random.range(-60.0f, 60.0f), 0.6, rate);
    Filter noiseTop(FilterMode::LowPass);
    noiseTop.set(9000.0, 0.5, rate);
    Random noise(random.nextWord());
    double phase1 = 0.0, phase2 = 0.0;
    for (int i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / rate;
        phase1 += (185.0 + 60.0 * std::exp(-t / 0.01)) / rate;
        phase2 += (331.0 + 80.0 * std::exp(-t / 0.01)) / rate;
        const double tone = (std::sin(twoPi * phase1) * 0.7 + std::sin(twoPi * phase2) * 0.35) *
                            std::exp(-t / 0.045);
        const float rattle = noiseTop.process(noiseTone.process(noise.white())) *
                             std::exp(-static_cast<float>(t) / 0.11f);
        const float attack = t < 0.001 ? static_cast<float>(t / 0.001) : 1.0f;
        const float value = (static_cast<float>(tone) * 0.55f + rattle * 0.9f) * attack * velocity;
        out(bus, first + i, value * gainLeft, value * gainRight, 0.25f);
    }
}

// One noise generator feeds two band-passes whose centres are 6% apart. Each side makes its own
// white() draw per sample, so left and right differ and the clap sounds wide.
void DrumMachine::clap(StereoBuffer& bus, double time, float velocity) {
    const int rate = bus.sampleRate();
    const long first = bus.frameAt(time);
    const int length = static_cast<int>(0.4 * rate);
    Filter toneLeft(FilterMode::BandPass), toneRight(FilterMode::BandPass);
    const double centre = 1250.0 + random.range(-50.0f, 50.0f);
    toneLeft.set(centre, 1.1, rate);
    toneRight.set(centre * 1.06, 1.1, rate);
    Random noise(random.nextWord());
    // Three quick hand slaps, then the room's tail.
    const float slaps[3] = {0.0f, 0.0105f, 0.0215f};
    for (int i = 0; i < length; ++i) {
        const float t = static_cast<float>(i) / rate;
        float env = 0.0f;
        // The envelope is the largest of the slap decays already started: at 10.5 ms the first has
        // fallen to exp(-10.5/4.5) ≈ 0.1 and the second restarts at 1.
        for (float start : slaps)
            if (t >= start) env = std::max(env, std::exp(-(t - start) / 0.0045f));
        // From 30 ms the room tail, starting at 0.6, is above the last slap's decay (about 0.15
        // there), so it sets the level and falls with a 60 ms constant.
        if (t >= 0.03f) env = std::max(env, 0.6f * std::exp(-(t - 0.03f) / 0.06f));
        const float left = toneLeft.process(noise.white()) * env * 2.2f * velocity;
        const float right = toneRight.process(noise.white()) * env * 2.2f * velocity;
        out(bus, first + i, left, right, 0.2f);
    }
}

// Serves both closed and open hats: six square waves at twice the metal partials, high-passed at
// 7.2 kHz, plus noise high-passed at 9 kHz, all under one exponential decay.
void DrumMachine::hat(StereoBuffer& bus, double time, float velocity, float pan, float decay) {
    const int rate = bus.sampleRate();
    const long first = bus.frameAt(time);
    // The length is seven time constants plus 2 ms, and exp(-7) ≈ 0.0009, about -60 dB. A decay of
    // 0.022 gives about 0.156 s and 0.16 gives 1.122 s.
    const int length = static_cast<int>((decay * 7.0f + 0.002f) * rate);
    float gainLeft, gainRight;
    panGains(pan, gainLeft, gainRight);
    Filter high(FilterMode::HighPass);
    high.set(7200.0, 0.8, rate);
    Filter air(FilterMode::HighPass);
    air.set(9000.0, 0.6, rate);
    Random noise(random.nextWord());
    double phases[6];
    // Start phases are drawn on each hit, so the squares line up differently every time.
    for (double& p : phases) p = random.unit();
    for (int i = 0; i < length; ++i) {
        const float t = static_cast<float>(i) / rate;
        float metal = 0.0f;
        for (int k = 0; k < 6; ++k) {
            // Phase is in cycles and wrapped into 0..1. The sign test turns it into a square wave,
            // so metal sums six values of ±1 and stays between -6 and 6.
            phases[k] += metalPartials[k] * 2.0 / rate;
            if (phases[k] >= 1.0) phases[k] -= 1.0;
            metal += phases[k] < 0.5 ? 1.0f : -1.0f;
        }
        const float env = std::exp(-t / decay) * (t < 0.0008f ? t / 0.0008f : 1.0f);
        const float value = (high.process(metal * 0.16f) + air.process(noise.white()) * 0.55f) *
                            env * velocity * 0.35f;
        out(bus, first + i, value * gainLeft, value * gainRight, 0.08f);
    }
}

void DrumMachine::closedHat(StereoBuffer& bus, double time, float velocity, float pan) {
    // The decay is 22 ms plus random.range(0, 0.006) s, so closed hats differ slightly from one
    // another.
    hat(bus, time, velocity, pan, 0.022f + random.range(0.0f, 0.006f));
}

void DrumMachine::openHat(StereoBuffer& bus, double time, float velocity, float pan) {
    // Under hat's length rule, this fixed 0.16 s decay makes every open hat about 1.12 s long.
    hat(bus, time, velocity, pan, 0.16f);
}

// Noise band-passed around 6.5 kHz rises over 12 ms, slower than the hats, then decays with a 28
// ms constant, all within 120 ms.
void DrumMachine::shaker(StereoBuffer& bus, double time, float velocity, float pan) {
    const int rate = bus.sampleRate();
    const long first = bus.frameAt(time);
    const int length = static_cast<int>(0.12 * rate);
    float gainLeft, gainRight;
    panGains(pan, gainLeft, gainRight);
    Filter band(FilterMode::BandPass);
    band.set(6500.0, 1.4, rate);
    Random noise(random.nextWord());
    for (int i = 0; i < length; ++i) {
        const float t = static_cast<float>(i) / rate;
        const float env = t < 0.012f ? t / 0.012f : std::exp(-(t - 0.012f) / 0.028f);
        const float value = band.process(noise.white()) * env * velocity * 0.5f;
        out(bus, first + i, value * gainLeft, value * gainRight, 0.15f);
    }
}

// Each side has its own noise generator and slightly different filter frequencies, while the metal
// squares at 3.17 times the partials are shared. Each white() call draws a new sample, so the
// high-pass and the band-pass of one side get different noise.
void DrumMachine::crash(StereoBuffer& bus, double time, float velocity) {
    const int rate = bus.sampleRate();
    const long first = bus.frameAt(time);
    const int length = static_cast<int>(3.2 * rate);
    Filter highLeft(FilterMode::HighPass), highRight(FilterMode::HighPass);
    highLeft.set(3800.0, 0.6, rate);
    highRight.set(4100.0, 0.6, rate);
    Filter bodyLeft(FilterMode::BandPass), bodyRight(FilterMode::BandPass);
    bodyLeft.set(5200.0, 0.9, rate);
    bodyRight.set(5600.0, 0.9, rate);
    Random noiseLeft(random.nextWord()), noiseRight(random.nextWord());
    double phases[6];
    for (double& p : phases) p = random.unit();
    for (int i = 0; i < length; ++i) {
        const float t = static_cast<float>(i) / rate;
        float metal = 0.0f;
        for (int k = 0; k < 6; ++k) {
            phases[k] += metalPartials[k] * 3.17 / rate;
            if (phases[k] >= 1.0) phases[k] -= 1.0;
            metal += phases[k] < 0.5 ? 1.0f : -1.0f;
        }
        // A long 0.75 s decay at 0.8 plus a short 80 ms splash at 0.6: the hit starts near 1.4 and
        // drops quickly to a long wash.
        float env = std::exp(-t / 0.75f) * 0.8f + std::exp(-t / 0.08f) * 0.6f;
        if (t < 0.002f) env *= t / 0.002f;
        // Linear fade from 2.6 s down to zero at the 3.2 s end.
        if (t > 2.6f) env *= (3.2f - t) / 0.6f;
        const float left = highLeft.process(noiseLeft.white() * 0.7f + metal * 0.08f) +
                           bodyLeft.process(noiseLeft.white()) * 0.5f;
        const float right = highRight.process(noiseRight.white() * 0.7f + metal * 0.08f) +
                            bodyRight.process(noiseRight.white()) * 0.5f;
        out(bus, first + i, left * env * velocity * 0.4f, right * env * velocity * 0.4f, 0.3f);
    }
}

// The pitch starts at 1.6 times the note's frequency and glides down with a 30 ms constant, and
// the body decays over 0.16 s. Noise band-passed at four times that frequency adds a 20 ms skin
// hit.
void DrumMachine::tom(StereoBuffer& bus, double time, float velocity, float note, float pan) {
    const int rate = bus.sampleRate();
    const long first = bus.frameAt(time);
    const int length = static_cast<int>(0.5 * rate);
    float gainLeft, gainRight;
    panGains(pan, gainLeft, gainRight);
    const double base = noteFrequency(note);
    Random noise(random.nextWord());
    Filter skin(FilterMode::BandPass);
    skin.set(base * 4.0, 1.5, rate);
    double phase = 0.0;
    for (int i = 0; i < length; ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += base * (1.0 + 0.6 * std::exp(-t / 0.03)) / rate;
        const float body = static_cast<float>(std::sin(twoPi * phase) * std::exp(-t / 0.16));
        const float hit = skin.process(noise.white()) * std::exp(-static_cast<float>(t) / 0.02f);
        float value = (body * 0.8f + hit * 0.5f) * velocity;
        // A 1 ms ramp-in applied after the mix, so the onset does not click.
        if (t < 0.001) value *= static_cast<float>(t / 0.001);
        out(bus, first + i, value * gainLeft, value * gainRight, 0.3f);
    }
}

}  // namespace music
