// xorshift64* with a SplitMix-style scramble of the seed, so nearby seeds
// (0, 1, 2...) give unrelated sequences.
#include "tools/music/NoiseSource.h"

namespace music {

NoiseSource::NoiseSource(uint64_t seed) {
    uint64_t z = seed + 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    state = (z ^ (z >> 31)) | 1;  // xorshift must never hold zero
}

uint32_t NoiseSource::nextWord() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return static_cast<uint32_t>((state * 0x2545F4914F6CDD1Dull) >> 32);
}

float NoiseSource::unit() { return (nextWord() >> 8) * (1.0f / 16777216.0f); }

float NoiseSource::white() { return unit() * 2.0f - 1.0f; }

int NoiseSource::below(int count) {
    return static_cast<int>(nextWord() % static_cast<uint32_t>(count));
}

}  // namespace music
