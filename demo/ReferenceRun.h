// The reference run: the show stepped from 0 s at a fixed rate (a stepped
// clock's, or the 60 frames a second the beat is tuned for), each frame's
// step, time and beat fixed by its number. Reaching a frame puts the whole
// show in the state that run has just before it: from the checkpoint kept at
// or before it (one a second of demo time, kept the first time the run
// passes them), with at most a second of frames passed unseen. The run's
// capture frame is drawn, into the backdrop, whenever a reach passes it and
// the backdrop does not hold it already.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "demo/ShowState.h"

class BeatTable;
class LookTracks;
class Show;

class ReferenceRun {
public:
    explicit ReferenceRun(Show& show);

    // Frames a second; set before begin.
    void setRate(int framesPerSecond);
    int rate() const { return framesPerSecond; }
    // Where each frame's beat is read (not owned); null reads silence.
    void setBeats(BeatTable* table) { beats = table; }

    // The run's demo time after `frame` frames: a float sum of the steps, as
    // a stepped run adds them up (the first frame adds none).
    float frameTime(int64_t frame) const;
    // The run's frame at or just before demo time `seconds`: its last frame
    // whose time is not after it (0 before the first step).
    int64_t frameAt(double seconds) const;
    // The last frame the run draws before the show ends.
    int64_t lastFrame() const;

    // The run starts from `start`, with its time, beat and capture put back
    // at the start: every checkpoint kept so far is forgotten, and so is the
    // backdrop. Again after anything the run depends on changed (the
    // effects, the music, the settings).
    void begin(ShowState start);
    // The state the run starts from.
    const ShowState& start() const { return checkpoints.front(); }
    // The beat the run has after frame `frame`, and the sum of the bands
    // that frame reads.
    ShowBeat beatAfter(int64_t frame) const;
    float sumAt(int64_t frame) const;
    // Brings the show to the state just before frame `frame` (clamped to the
    // run); a frame that must be drawn is drawn with the look `looks` give at
    // its time.
    void reach(int64_t frame, const LookTracks& looks);
    // Moves the show's moment into frame `frame`: the run's step, the time
    // one step on, the run's beat after the frame.
    void enterFrame(int64_t frame);
    // Keeps every checkpoint up to frame `frame` now; the show is left just
    // before that frame.
    void keepCheckpointsTo(int64_t frame, const LookTracks& looks);
    // The show drew a capture frame of its own, so the backdrop no longer
    // holds the run's.
    void backdropDrawnElsewhere() { ownBackdrop = false; }

    int checkpointCount() const { return static_cast<int>(checkpoints.size()); }
    // What the checkpoints take, in bytes.
    size_t checkpointBytes() const;

private:
    // Frame `frame` from the state just before it: passed unseen, or drawn
    // when it is the capture frame and the backdrop lacks it.
    void passFrame(int64_t frame, const LookTracks& looks);
    // The state just before `frame` from the checkpoint at or before it.
    void passTo(int64_t frame, const LookTracks& looks);
    // The checkpoints kept up to the one at or before `frame`.
    void extendTo(int64_t frame, const LookTracks& looks);

    Show& show;
    BeatTable* beats = nullptr;
    int framesPerSecond = 60;
    float step = 1.0f / 60;
    std::vector<ShowState> checkpoints;  // [i]: just before frame i x rate
    int64_t captureFrame = -1;           // the run's capture frame, once passed
    bool ownBackdrop = false;            // the capture texture holds the run's capture
};
