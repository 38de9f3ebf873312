// The sound-system interface and the process-wide current sound system.
#include "sound/SoundSystem.h"

namespace {
SoundSystem* current = nullptr;
}

SoundSystem::~SoundSystem() = default;

bool SoundSystem::render(int16_t*, int) { return false; }

void setCurrentSoundSystem(SoundSystem* soundSystem) { current = soundSystem; }

SoundSystem* currentSoundSystem() { return current; }
