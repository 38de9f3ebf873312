/*
 * Demo time is the start plus the whole unpaused frames divided by the rate, and each call drives
 * the offline mix to exactly that time.
 */
#include "clock/SteppedClock.h"

#include <cassert>
#include <utility>

#include "sound/Music.h"
#include "sound/SoundSystem.h"

SteppedClock::SteppedClock(int framesPerSecond, AudioOut audio)
    : rate(framesPerSecond),
      step(1.0f / static_cast<float>(framesPerSecond)),
      audio(std::move(audio)) {}

SoundSystem* SteppedClock::createSoundSystem() { return createOfflineSoundSystem(mixRate, true); }

void SteppedClock::start(SoundSystem* system, double startTime) {
    this->startTime = startTime;
    mix.attach(system);
    mix.mixUpTo(startTime, nullptr);
}

void SteppedClock::jump(Music* music, int64_t frame, int framesPerSecond) {
    // The show steps its reference run at a stepped clock's own rate.
    assert(framesPerSecond == rate);
    (void)framesPerSecond;
    // After a jump, time counts from 0 s: frame 150 at 30 fps puts the music at 5 s.
    startTime = 0;
    steppedFrames = frame;
    if (music) music->setTime(musicSeconds());
    mix.moveTo(musicSeconds());
}

double SteppedClock::nextFrame(Music*, bool paused) {
    // The first call never counts a frame, paused or not, so the first frame shows the start time
    // itself.
    if (!paused && !firstFrame) ++steppedFrames;
    firstFrame = false;
    mix.mixUpTo(musicSeconds(), audio);
    return musicSeconds();
}
