// Where the show's time and its music come from. Once a frame the show asks
// its clock for the demo time the frame shows, and the clock brings the
// music along: RealTimeClock follows the music the listener hears (the wall
// clock when nothing is heard) and leaves the music to the audio device;
// SteppedClock counts whole frames at a fixed rate and mixes the music
// offline in step with them (OfflineMix). The show itself never asks where
// its time comes from.
#pragma once

#include <cstdint>

class Music;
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
    // One frame: the demo time it shows, in seconds, with the music brought
    // to it; `music` is the show's music (null for none). While `paused` the
    // time stands.
    virtual double nextFrame(Music* music, bool paused) = 0;

    // The show has jumped to frame `frame` of a run stepped at
    // `framesPerSecond` from 0 s: the music, playing or paused, goes to that
    // frame's time (frame / framesPerSecond), and the clock goes on from
    // there: the time the jump took is no part of the show's.
    virtual void jump(Music* music, int64_t frame, int framesPerSecond) = 0;
    // The fixed frame rate of a stepped clock; 0 for one that follows real time.
    virtual int framesPerSecond() const { return 0; }
    // The frame a stepped clock has reached, counted from the start or from
    // 0 s since its last jump; -1 for real time.
    virtual int64_t frameReached() const { return -1; }
};
