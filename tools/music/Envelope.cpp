#include "tools/music/Envelope.h"

#include <algorithm>
#include <cmath>

namespace music {

namespace {

// Time constants until the level has fallen by 50 dB.
constexpr float tail = 5.76f;

}  // namespace

Envelope::Envelope(float attack, float decay, float sustain, float release)
    : attack(std::max(attack, 0.0f)),
      decay(std::max(decay, 1e-4f)),
      sustain(std::clamp(sustain, 0.0f, 1.0f)),
      release(std::max(release, 1e-4f)) {}

float Envelope::held(float t) const {
    if (t < attack) return t / attack;
    return sustain + (1.0f - sustain) * std::exp(-(t - attack) / decay);
}

float Envelope::level(float t, float gate) const {
    if (t < 0.0f) return 0.0f;
    if (t < gate) return held(t);
    return held(gate) * std::exp(-(t - gate) / release);
}

float Envelope::length(float gate) const {
    // With no sustain the decay alone may fall silent before the gate closes.
    if (sustain <= 0.0f) return std::min(gate, attack + tail * decay) + tail * release;
    return gate + tail * release;
}

}  // namespace music
