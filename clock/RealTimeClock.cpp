#include "clock/RealTimeClock.h"

#include "sound/Music.h"
#include "sound/SoundSystem.h"

SoundSystem* RealTimeClock::createSoundSystem() { return ::createSoundSystem(mixRate, true); }

void RealTimeClock::jump(Music* music, int64_t frame, int framesPerSecond) {
    if (music && framesPerSecond > 0) music->setTime(static_cast<double>(frame) / framesPerSecond);
}
