// The stepped clock of captures, traces and timed runs: every frame but the
// first (which, as the engine's first frame, measures no time) moves on by
// exactly one frame at framesPerSecond, and the music is mixed offline up to
// the frame's time, so every run draws the same frames with the same beat.
// Frames are counted in whole numbers, so neither the demo time nor the
// music's position drifts from frame / rate.
#pragma once

#include <cstdint>

#include "clock/OfflineMix.h"
#include "clock/ShowClock.h"

class SteppedClock : public ShowClock {
public:
    using AudioOut = OfflineMix::AudioOut;

    // framesPerSecond > 0. Each frame's new music goes to `audio` when given.
    explicit SteppedClock(int framesPerSecond, AudioOut audio = nullptr);

    // An offline sound system: it opens no device and mixes only when asked.
    SoundSystem* createSoundSystem() override;
    // Mixes the music up to the start, unheard: a stepped run plays the music
    // from the demo time the show starts at.
    void start(SoundSystem* system, double startTime) override;
    // The start and the unpaused frames since it (the first frame counts
    // none); unpaused frames move the music on.
    double nextFrame(Music* music, bool paused) override;
    // The music moves exactly to the frame's sample (the offline system
    // decodes up to it), and nothing before it is handed on.
    void jump(Music* music, int64_t frame, int framesPerSecond) override;

    int framesPerSecond() const override { return rate; }
    int64_t frameReached() const override { return steppedFrames; }
    // What each frame after the first moves demo time by, as a float.
    float frameStep() const { return step; }
    // Where the music stands after the last frame: the start and the unpaused
    // steps, counted in whole frames.
    double musicSeconds() const { return startTime + static_cast<double>(steppedFrames) / rate; }

private:
    int rate;
    float step;
    AudioOut audio;
    OfflineMix mix;
    double startTime = 0;
    int64_t steppedFrames = 0;  // unpaused frames after the first
    bool firstFrame = true;
};
