// The spectrum sum the show's beat is made from, computed offline: every
// sixtieth of a second, the latest 1024 samples mixed to mono, Hann-windowed,
// and the magnitudes of bands 0, 8, ..., 504 added up (a full-scale sine
// reads 1.0 in its band; each band is capped at 1).
#pragma once

#include <cstdint>
#include <vector>

struct BeatFrame {
    double time;  // seconds, end of the analysed window
    double sum;   // sum of the 64 sampled bands
};

std::vector<BeatFrame> beatBands(const std::vector<int16_t>& interleaved, int sampleRate,
                                 double from, double to);

// Mean band sum over the frames whose time lies within [early, late) of a beat,
// as fractions of the beat, on a grid of beats of beatSeconds from origin.
double meanAtBeatPhase(const std::vector<BeatFrame>& frames, double origin, double beatSeconds,
                       double early, double late);
