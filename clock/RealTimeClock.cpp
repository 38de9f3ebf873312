#include "clock/RealTimeClock.h"

#include "sound/SoundSystem.h"

SoundSystem* RealTimeClock::createSoundSystem() { return ::createSoundSystem(mixRate, true); }
