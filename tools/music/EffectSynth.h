// Sound effects of the arrangement that are not notes: noise sweeps and tonal
// risers for build-ups, impacts where the picture changes hard, reversed
// swells, and a ragged granular texture.
#pragma once

#include <cstdint>

#include "tools/Random.h"
#include "tools/music/StereoBuffer.h"

namespace music {

class EffectSynth {
public:
    explicit EffectSynth(uint64_t seed);

    // Band-passed noise whose centre moves exponentially from fromHz to toHz
    // while its level moves from fromGain to toGain, between start and end.
    void noiseSweep(StereoBuffer& bus, double start, double end, double fromHz, double toHz,
                    float fromGain, float toGain);
    // Detuned saws gliding from one pitch to another, swelling as they rise.
    void toneRiser(StereoBuffer& bus, double start, double end, float fromNote, float toNote,
                   float gain);
    // A falling sub boom with a burst of dark noise, for hard cuts.
    void impact(StereoBuffer& bus, double time, float gain);
    // Noise that swells up to time and stops dead there, like a reversed cymbal.
    void reverseSwell(StereoBuffer& bus, double time, double length, float gain);
    // Short crackling grains, sparse at start and dense at end.
    void grains(StereoBuffer& bus, double start, double end, float fromPerSecond, float toPerSecond,
                float gain);

private:
    Random random;
};

}  // namespace music
