// The plain show's clock: demo time follows the engine's frame time, and the
// music plays on the audio device at its own pace, so the two stay together
// only as far as frames keep up with real time.
#pragma once

#include "clock/ShowClock.h"

class RealTimeClock : public ShowClock {
public:
    SoundSystem* createSoundSystem() override;
    void start(SoundSystem*, double) override {}
    float nextFrame(float elapsedSeconds, bool) override { return elapsedSeconds; }
    // The device plays on from the new place within a buffer.
    void jump(Music* music, int64_t frame, int framesPerSecond) override;
};
