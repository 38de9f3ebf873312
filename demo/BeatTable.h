// The beat of the reference run: the show stepped at a fixed frame rate from
// 0 s, frame k reading the spectrum of the music mixed alone up to k / rate
// seconds and folding it into the beat (frame 0 lasts no time). Frame by
// frame the table keeps the sum of the sampled bands and the energy and beat
// they make. It fills itself only as far as it is asked and keeps what it
// found, so jumps back and forth reuse it; the whole of a hundred seconds of
// music takes about a fifth of a second.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "demo/ShowBeat.h"

class SpectrumTrace;

class BeatTable {
public:
    // Reads the music through `trace`; without one (no music) every frame
    // reads silence. framesPerSecond > 0.
    BeatTable(std::unique_ptr<SpectrumTrace> trace, int framesPerSecond, int mixRate);
    ~BeatTable();
    BeatTable(const BeatTable&) = delete;
    BeatTable& operator=(const BeatTable&) = delete;

    // The beat as frame `frame` leaves it, and the sum of the bands it read.
    ShowBeat beatAfter(int64_t frame);
    float sumAt(int64_t frame);

    int framesPerSecond() const { return rate; }
    // The length of every frame after the first, as the stepped clock has it.
    float frameTime() const { return step; }
    // The sample frame the music of frame `frame` is mixed up to.
    int64_t musicFrame(int64_t frame) const;

private:
    void fillTo(int64_t frame);

    std::unique_ptr<SpectrumTrace> trace;
    int rate;
    int mixRate;
    float step;
    std::vector<float> sums;
    std::vector<ShowBeat> beats;
    std::vector<float> bands;
};
