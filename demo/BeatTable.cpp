/*
 * Fills the table one frame at a time. Frame k samples the spectrum at its music frame, then
 * starts from the previous frame's beat and folds the bands in over one step (no step for frame
 * 0). What update returns is kept as the frame's sum, beside the beat it leaves.
 */
#include "demo/BeatTable.h"

#include <cmath>

#include "sound/SpectrumTrace.h"

BeatTable::BeatTable(std::unique_ptr<SpectrumTrace> trace, int framesPerSecond, int mixRate)
    : trace(std::move(trace)),
      rate(framesPerSecond),
      mixRate(mixRate),
      step(1.0f / static_cast<float>(framesPerSecond)),
      bands(ShowBeat::bandCount, 0.0f) {}

BeatTable::~BeatTable() = default;

int64_t BeatTable::musicFrame(int64_t frame) const {
    // The stepped clock's own expression, so the two land on the same sample.
    return std::llround(static_cast<double>(frame) / rate * mixRate);
}

void BeatTable::fillTo(int64_t frame) {
    // sums and beats grow together, so their size is the next frame to fill, and a frame already
    // filled is never computed again.
    while (static_cast<int64_t>(sums.size()) <= frame) {
        const int64_t k = static_cast<int64_t>(sums.size());
        if (trace) trace->sampleAt(musicFrame(k), bands.data(), ShowBeat::bandCount);
        ShowBeat beat = beats.empty() ? ShowBeat() : beats.back();
        sums.push_back(beat.update(bands.data(), ShowBeat::bandCount, k == 0 ? 0.0f : step));
        beats.push_back(beat);
    }
}

ShowBeat BeatTable::beatAfter(int64_t frame) {
    if (frame < 0) return ShowBeat();
    fillTo(frame);
    return beats[static_cast<size_t>(frame)];
}

float BeatTable::sumAt(int64_t frame) {
    if (frame < 0) return 0;
    fillTo(frame);
    return sums[static_cast<size_t>(frame)];
}
