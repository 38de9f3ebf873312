// The sound-system interface: music loaded from memory, played and stopped
// through opaque Music handles, and the spectrum of what is playing. One sound
// system is current at a time; Music plays itself through it.
#pragma once

class FileData;
class Music;

class SoundSystem {
public:
    virtual ~SoundSystem();
    virtual void setSpectrumEnabled(bool enabled) = 0;
    // Fills `count` values sampled from the 512 spectrum bands, each at most 1.
    virtual void getSpectrum(float* out, int count) = 0;
    // Null when the data is neither a module nor a stream. The caller may
    // delete `fileData` as soon as this returns and owns the Music.
    virtual Music* load(FileData* fileData) = 0;
    // Both do nothing for a handle this system never returned.
    virtual void play(Music* music) = 0;
    virtual void stop(Music* music) = 0;
};

// A new sound system on the sound layer, mixing at `mixRate` Hz.
SoundSystem* createSoundSystem(int mixRate, bool spectrumEnabled);

// The current sound system (not owned); null until set.
void setCurrentSoundSystem(SoundSystem* soundSystem);
SoundSystem* currentSoundSystem();
