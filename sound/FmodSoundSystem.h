// The sound system over the sound layer. Each successful load adds an entry:
// the Music handed out, and the song or the stream it plays, with the stream's
// private copy of the file bytes (a stream reads them as it plays, while the
// caller deletes its FileData right after loading).
#pragma once

#include "sound/SoundSystem.h"

#include <cstdint>
#include <vector>

class ModuleSong;
class MpegStream;

class FmodSoundSystem : public SoundSystem {
public:
    // realTime false opens no device: the mix advances through render only.
    FmodSoundSystem(int mixRate, bool spectrumEnabled, bool realTime = true);
    // Shuts the sound layer down, then frees the streams' byte copies. Music
    // objects stay the caller's to delete.
    ~FmodSoundSystem() override;
    FmodSoundSystem(const FmodSoundSystem&) = delete;
    FmodSoundSystem& operator=(const FmodSoundSystem&) = delete;

    void setSpectrumEnabled(bool enabled) override;
    void getSpectrum(float* out, int count) override;
    Music* load(FileData* fileData) override;
    void play(Music* music) override;
    // A song stays loaded; a stream is closed and its copy freed, after which
    // the entry plays nothing and a second stop does nothing.
    void stop(Music* music) override;
    void setPaused(Music* music, bool paused) override;
    void setTime(Music* music, double seconds) override;
    bool heardTime(Music* music, double& seconds) override;
    bool render(int16_t* out, int frames) override;
    // Clamped to 0 to 1.
    void setVolume(float volume) override;

protected:
    // The 512 raw bands getSpectrum samples from.
    virtual const float* readSpectrum();

private:
    struct Entry {
        Music* key;           // the handle load returned (not owned)
        ModuleSong* song;     // set when the data loaded as a module
        MpegStream* stream;   // set when the data opened as a stream
        uint8_t* memoryCopy;  // the stream's own copy of the bytes (owned)
    };
    Entry* find(Music* music);

    int mixRate;
    std::vector<Entry> entries;
};
