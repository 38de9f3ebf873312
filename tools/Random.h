// A small seeded generator for the data builder, so every build draws the same
// numbers whatever the C library's rand does (xorshift64*, one state word).
#pragma once

#include <cstdint>

class Random {
public:
    explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}

    uint32_t next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return static_cast<uint32_t>((state_ * 0x2545F4914F6CDD1Dull) >> 32);
    }
    // Uniform in [0, 1).
    float unit() { return (next() >> 8) * (1.0f / 16777216.0f); }
    // Uniform in [low, high).
    float range(float low, float high) { return low + (high - low) * unit(); }
    // Uniform integer in [0, count); count > 0.
    int below(int count) { return static_cast<int>(next() % static_cast<uint32_t>(count)); }

private:
    uint64_t state_;
};
