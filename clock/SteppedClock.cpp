#include "clock/SteppedClock.h"

#include <utility>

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

float SteppedClock::nextFrame(float, bool paused) {
    const float seconds = firstFrame ? 0.0f : step;
    firstFrame = false;
    if (!paused && seconds > 0) ++steppedFrames;
    mix.mixUpTo(musicSeconds(), audio);
    return seconds;
}
