// The plain show's clock. The music plays on the audio device at its own
// pace, and the picture follows what the listener hears of it: each frame's
// time is the wall clock's step from the frame before, pulled towards the
// music's heard position (SoundSystem::heardTime), a little at a time while
// the two are close, so that frames stay even, and all at once when they lie
// two frames or more apart (the device starved or stalled): the picture then
// waits for the music or catches up with it. Without anything heard (no
// music, a silent or no device, muted) the wall clock alone moves the time.
// A jump starts the count afresh from the moment jumped to, so the time the
// jump took is no part of the show's.
#pragma once

#include <functional>

#include "clock/ShowClock.h"

class RealTimeClock : public ShowClock {
public:
    // Seconds on a steady clock.
    using WallClock = std::function<double()>;

    // `wall` null reads std::chrono::steady_clock.
    explicit RealTimeClock(WallClock wall = nullptr);

    SoundSystem* createSoundSystem() override;
    void start(SoundSystem* system, double startTime) override;
    double nextFrame(Music* music, bool paused) override;
    // The device plays on from the new place within a buffer; the time goes
    // on from the frame's time.
    void jump(Music* music, int64_t frame, int framesPerSecond) override;

    // Whether the last frame's time followed the music heard, not the wall
    // clock alone.
    bool followedMusic() const { return followed; }

    // Errors of at least this many seconds between the picture and the music
    // are made good in one frame; smaller ones a share of at least leastPull
    // a frame, growing with the error.
    static constexpr double catchUpError = 2.0 / 60;
    static constexpr double leastPull = 0.1;

private:
    WallClock wall;
    SoundSystem* system = nullptr;
    double shown = 0;   // demo time of the last frame
    double wallAt = 0;  // the wall clock at the last frame, or at the jump since
    bool followed = false;
};
