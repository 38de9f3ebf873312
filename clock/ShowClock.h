// Where the show's time and its music come from. Once a frame the show asks
// its clock how far demo time moves, and the clock brings the music along:
// RealTimeClock follows the engine's frame time and leaves the music to the
// audio device; SteppedClock moves by a fixed step and mixes the music
// offline in step with it (OfflineMix). The show itself never asks where its
// time comes from.
#pragma once

class SoundSystem;

class ShowClock {
public:
    // The rate the show's music is mixed at, in stereo frames a second.
    static constexpr int mixRate = 44100;

    virtual ~ShowClock() = default;

    // A new sound system for the show's music, mixing at mixRate with the
    // spectrum on; the caller owns it.
    virtual SoundSystem* createSoundSystem() = 0;
    // The music has started on `system` from its beginning, and the show
    // begins at demo time `startTime`. Called once, before the first frame.
    virtual void start(SoundSystem* system, double startTime) = 0;
    // One frame, given the seconds the engine measured since the last one:
    // the seconds it moves demo time (the show adds nothing while `paused`),
    // with the music brought to the frame's time.
    virtual float nextFrame(float elapsedSeconds, bool paused) = 0;
};
