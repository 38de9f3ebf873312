// Seeded white noise and random choices for the synthesiser. Every instrument
// owns its own generator, so one voice's draws never shift another's.
#pragma once

#include <cstdint>

namespace music {

class NoiseSource {
public:
    explicit NoiseSource(uint64_t seed);

    uint32_t nextWord();
    // Uniform in [-1, 1).
    float white();
    // Uniform in [0, 1).
    float unit();
    // Uniform in [low, high).
    float range(float low, float high) { return low + (high - low) * unit(); }
    // Uniform integer in [0, count); count > 0.
    int below(int count);

private:
    uint64_t state;
};

}  // namespace music
