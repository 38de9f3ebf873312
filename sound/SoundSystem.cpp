// The sound-system interface and the process-wide current sound system.
#include "sound/SoundSystem.h"

namespace {
// Not owned: setCurrentSoundSystem replaces it without deleting the old one, and Music calls do
// nothing while it is null.
SoundSystem* current = nullptr;
}

SoundSystem::~SoundSystem() = default;

void SoundSystem::setPaused(Music*, bool) {}

void SoundSystem::setTime(Music*, double) {}

bool SoundSystem::heardTime(Music*, double&) { return false; }

bool SoundSystem::render(int16_t*, int) { return false; }

void setCurrentSoundSystem(SoundSystem* soundSystem) { current = soundSystem; }

SoundSystem* currentSoundSystem() { return current; }
