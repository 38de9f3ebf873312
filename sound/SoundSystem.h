// The sound-system interface: music loaded from memory, played and stopped
// through opaque Music handles, and the spectrum of what is playing. One sound
// system is current at a time; Music plays itself through it.
#pragma once

#include <cstdint>

class FileData;
class Music;

// The largest music file the programs read (64 MiB: an hour of MP3 at
// 128 kbit/s); a larger one is refused before it is read.
constexpr uint64_t maxMusicFileBytes = uint64_t(64) << 20;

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
    // How loud what plays is heard, from 0 (silence) to 1 (as mixed, the
    // start): the amplitude's factor. getSpectrum reads the music before it,
    // so nothing the spectrum moves changes with the volume.
    virtual void setVolume(float volume) = 0;
    // Pauses or resumes playing music where it is: while paused it adds
    // nothing to the mix, so the spectrum reads silence. `play` starts music
    // unpaused. This base does nothing.
    virtual void setPaused(Music* music, bool paused);
    // Moves the music, playing or not, to the sample frame nearest `seconds`
    // from its beginning; what follows is what playing through from the
    // beginning gives there (exactly so on an offline system). Music that had
    // played to its end plays on from there; past its end it has ended. This
    // base does nothing.
    virtual void setTime(Music* music, double seconds);
    // Where the listener is in the music now, in seconds from its beginning:
    // what has been handed to the audio device, less what the device has yet
    // to play. False when nothing of it is heard: it does not play, is paused
    // or has ended, or the sound goes nowhere (no device, a silent one, an
    // offline system, the volume at 0). This base hears nothing.
    virtual bool heardTime(Music* music, double& seconds);
    // An offline system's mix: the next `frames` stereo frames of what plays,
    // interleaved 16-bit, after which the spectrum reads the latest of them.
    // False, leaving `out` untouched, for a system that plays in real time.
    virtual bool render(int16_t* out, int frames);
};

// A new sound system on the sound layer, mixing at `mixRate` Hz into the
// audio device in real time.
SoundSystem* createSoundSystem(int mixRate, bool spectrumEnabled);
// A sound system that opens no device: its mix advances only when `render`
// asks for it, as fast as the machine allows and the same on every run.
SoundSystem* createOfflineSoundSystem(int mixRate, bool spectrumEnabled);

// The current sound system (not owned); null until set.
void setCurrentSoundSystem(SoundSystem* soundSystem);
SoundSystem* currentSoundSystem();
