// The data builder's one seeded generator, so every build draws the same
// numbers whatever the C library's rand does: xorshift64* on one state word.
// Every instrument and picture owns its own, so one's draws never shift
// another's.
#pragma once

#include <cstdint>

class Random {
public:
    // Nearby seeds (0, 1, 2...) give unrelated sequences: the seed is
    // scrambled SplitMix-style into the state.
    explicit Random(uint64_t seed) {
        uint64_t z = seed + 0x9E3779B97F4A7C15ull;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        state = (z ^ (z >> 31)) | 1;  // xorshift must never hold zero
    }

    // The pictures' seeding: the state is the seed times the golden ratio's
    // 64-bit fraction, plus one. The images were drawn this way and stay so.
    static Random linear(uint64_t seed) { return Random(seed * 0x9E3779B97F4A7C15ull + 1, 0); }

    uint32_t nextWord() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return static_cast<uint32_t>((state * 0x2545F4914F6CDD1Dull) >> 32);
    }
    // Uniform in [0, 1).
    float unit() { return (nextWord() >> 8) * (1.0f / 16777216.0f); }
    // Uniform in [-1, 1).
    float white() { return unit() * 2.0f - 1.0f; }
    // Uniform in [low, high).
    float range(float low, float high) { return low + (high - low) * unit(); }
    // Uniform integer in [0, count); count > 0.
    int below(int count) { return static_cast<int>(nextWord() % static_cast<uint32_t>(count)); }

private:
    Random(uint64_t rawState, int) : state(rawState) {}

    uint64_t state;
};
