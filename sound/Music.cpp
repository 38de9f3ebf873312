// Music handles forward to the current sound system.
#include "sound/Music.h"

#include "sound/SoundSystem.h"

// Each call passes this handle's own address, the key the sound system knows it by, and is skipped
// while no sound system is current, so calls before one is set do nothing.
Music::~Music() = default;

void Music::play() {
    if (SoundSystem* soundSystem = currentSoundSystem()) soundSystem->play(this);
}

void Music::stop() {
    if (SoundSystem* soundSystem = currentSoundSystem()) soundSystem->stop(this);
}

void Music::setPaused(bool paused) {
    if (SoundSystem* soundSystem = currentSoundSystem()) soundSystem->setPaused(this, paused);
}

void Music::setTime(double seconds) {
    if (SoundSystem* soundSystem = currentSoundSystem()) soundSystem->setTime(this, seconds);
}
