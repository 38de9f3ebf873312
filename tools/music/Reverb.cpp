/*
 * Implements the reverb by building fresh delay lines for each channel on every process call:
 * eight damped feedback combs are summed, then passed through four allpasses in series. Each
 * channel's input is the send's left and right summed, scaled down and held back by the pre-delay.
 * The right channel's lines are 0.53 ms longer than the left's, which makes the two channels
 * differ. The result, scaled by wet, is added onto the output bus.
 */
#include "tools/music/Reverb.h"

#include <cstddef>
#include <vector>

namespace music {

namespace {

// Delay lengths in milliseconds; no two share a small common factor, so the
// echoes of the combs do not pile up into a metallic pitch.
constexpr float combMs[8] = {25.31f, 26.93f, 28.97f, 30.71f, 32.23f, 33.83f, 35.27f, 36.67f};
// Allpass lengths in milliseconds, applied in this order after the comb sum.
constexpr float allpassMs[4] = {12.61f, 9.97f, 7.73f, 5.09f};
constexpr float stereoSpreadMs = 0.53f;

// Feedback comb with a one-pole lowpass in its loop: store follows the delayed output, so higher
// damping lets less treble recirculate.
struct Comb {
    std::vector<float> line;
    size_t pos = 0;
    float store = 0.0f;

    float process(float input, float feedback, float damping) {
        const float out = line[pos];
        store = out * (1.0f - damping) + store * damping;
        line[pos] = input + store * feedback;
        if (++pos == line.size()) pos = 0;
        return out;
    }
};

// Allpass with a fixed 0.5 feedback that smears each comb echo into denser reflections.
struct Allpass {
    std::vector<float> line;
    size_t pos = 0;

    float process(float input) {
        const float delayed = line[pos];
        const float out = delayed - input;
        line[pos] = input + delayed * 0.5f;
        if (++pos == line.size()) pos = 0;
        return out;
    }
};

// Truncates to whole samples, with a minimum of one so a ring buffer is never empty; for example,
// 25.31 ms at 48000 Hz gives 1214 samples.
size_t samplesOf(float ms, int rate) {
    const size_t n = static_cast<size_t>(ms * 0.001f * rate);
    return n > 0 ? n : 1;
}

}  // namespace

Reverb::Reverb(float decay, float damping, float preDelay)
    : decay(decay), damping(damping), preDelay(preDelay) {}

void Reverb::process(const StereoBuffer& send, StereoBuffer& out, float wet) const {
    const int rate = send.sampleRate();
    const size_t frames = send.frames();
    const size_t delay = samplesOf(preDelay * 1000.0f, rate);
    for (int channel = 0; channel < 2; ++channel) {
        const float spread = channel == 0 ? 0.0f : stereoSpreadMs;
        // New lines for each channel, so every call starts from silence and the two channels share
        // no state.
        Comb combs[8];
        Allpass allpasses[4];
        for (int i = 0; i < 8; ++i) combs[i].line.assign(samplesOf(combMs[i] + spread, rate), 0.0f);
        for (int i = 0; i < 4; ++i)
            allpasses[i].line.assign(samplesOf(allpassMs[i] + spread, rate), 0.0f);
        const float* in = send.samples();
        float* target = out.samples();
        for (size_t f = 0; f < frames; ++f) {
            float input = 0.0f;
            // Frames before the pre-delay feed silence; the 0.015 gain scales the mono send down
            // before the eight combs add up.
            if (f >= delay) input = (in[2 * (f - delay)] + in[2 * (f - delay) + 1]) * 0.015f;
            float sum = 0.0f;
            for (Comb& comb : combs) sum += comb.process(input, decay, damping);
            for (Allpass& allpass : allpasses) sum = allpass.process(sum);
            // Writes one channel of the interleaved output, so out must have at least as many
            // frames as send.
            target[2 * f + channel] += sum * wet;
        }
    }
}

}  // namespace music
