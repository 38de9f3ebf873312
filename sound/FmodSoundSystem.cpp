// Music on the sound layer: modules are tried first and play as songs,
// anything else is opened as a stream over a private copy of its bytes.
#include "sound/FmodSoundSystem.h"

#include "resources/FileData.h"
#include "sound/Music.h"
#include "sound/SoundLayer.h"
#include "sound/SpectrumAnalyser.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <limits>

SoundSystem* createSoundSystem(int mixRate, bool spectrumEnabled) {
    return new FmodSoundSystem(mixRate, spectrumEnabled);
}

SoundSystem* createOfflineSoundSystem(int mixRate, bool spectrumEnabled) {
    return new FmodSoundSystem(mixRate, spectrumEnabled, false);
}

// With realTime false no device is opened and the mix advances only when render is called, so
// offline output stays in step with the frames asked for; the FFT unit is switched on or off at
// once to match spectrumEnabled.
FmodSoundSystem::FmodSoundSystem(int mixRate, bool spectrumEnabled, bool realTime)
    : mixRate(mixRate) {
    FSOUND_SetOutput(realTime ? FSOUND_OUTPUT_DEVICE : FSOUND_OUTPUT_NONREALTIME);
    FSOUND_Init(mixRate, 32, 0);
    FSOUND_DSP_SetActive(FSOUND_DSP_GetFFTUnit(), spectrumEnabled);
}

FmodSoundSystem::~FmodSoundSystem() {
    // FSOUND_Close ends playback and frees the songs and streams; only then
    // are the bytes the streams were reading released.
    FSOUND_Close();
    for (Entry& entry : entries) delete[] entry.memoryCopy;
}

void FmodSoundSystem::setSpectrumEnabled(bool enabled) {
    FSOUND_DSP_SetActive(FSOUND_DSP_GetFFTUnit(), enabled);
}

const float* FmodSoundSystem::readSpectrum() { return FSOUND_DSP_GetSpectrum(); }

// A count of zero or less returns before `out` is checked or touched, so a null buffer is accepted
// then; otherwise the raw bands from readSpectrum are reduced to `count` values by
// SpectrumAnalyser.
void FmodSoundSystem::getSpectrum(float* out, int count) {
    if (count <= 0) return;
    assert(out);
    SpectrumAnalyser::sampleBands(readSpectrum(), out, count);
}

Music* FmodSoundSystem::load(FileData* fileData) {
    // The upper bound keeps the size within int, the type both load calls take; empty or missing
    // data yields null without trying either loader.
    if (!fileData || fileData->size() == 0 ||
        fileData->size() > static_cast<uint32_t>(std::numeric_limits<int>::max()))
        return nullptr;
    const int size = static_cast<int>(fileData->size());
    // The module loader is tried first on the caller's bytes directly; only when it refuses them
    // is the data copied and opened as a stream.
    ModuleSong* song = FMUSIC_LoadSongEx(fileData->data(), 0, size,
                                         FSOUND_LOADMEMORY | FSOUND_LOOP_OFF, nullptr, 0);
    MpegStream* stream = nullptr;
    uint8_t* memoryCopy = nullptr;
    if (!song) {
        memoryCopy = new uint8_t[fileData->size()];
        std::memcpy(memoryCopy, fileData->data(), fileData->size());
        stream = FSOUND_Stream_Open(memoryCopy, FSOUND_LOADMEMORY, 0, size);
        // A failed stream open frees the copy at once, so no entry is added and nothing is kept
        // for data neither loader accepts.
        if (!stream) {
            delete[] memoryCopy;
            return nullptr;
        }
    }
    Music* music = new Music();
    // An entry under the same address belongs to a handle deleted since (a
    // piece of music loaded in place of another): it is no more.
    for (auto entry = entries.begin(); entry != entries.end();) {
        if (entry->key != music) {
            ++entry;
            continue;
        }
        if (entry->song) FMUSIC_StopSong(entry->song);
        if (entry->stream) FSOUND_Stream_Close(entry->stream);
        delete[] entry->memoryCopy;
        entry = entries.erase(entry);
    }
    entries.push_back(Entry{music, song, stream, memoryCopy});
    return music;
}

// A linear search by handle address; every public operation on a Music goes through it, and a
// handle that load did not return, or whose entry was erased, finds nothing and the call does
// nothing.
FmodSoundSystem::Entry* FmodSoundSystem::find(Music* music) {
    for (Entry& entry : entries)
        if (entry.key == music) return &entry;
    return nullptr;
}

void FmodSoundSystem::play(Music* music) {
    Entry* entry = music ? find(music) : nullptr;
    if (!entry) return;
    if (entry->song)
        FMUSIC_PlaySong(entry->song);
    else if (entry->stream)
        FSOUND_Stream_Play(FSOUND_FREE, entry->stream);
}

void FmodSoundSystem::setPaused(Music* music, bool paused) {
    Entry* entry = music ? find(music) : nullptr;
    if (!entry) return;
    if (entry->song)
        FMUSIC_SetPaused(entry->song, paused);
    else if (entry->stream)
        FSOUND_SetPaused(FSOUND_Stream_GetChannel(entry->stream), paused);
}

void FmodSoundSystem::setTime(Music* music, double seconds) {
    Entry* entry = music ? find(music) : nullptr;
    // The negated comparison also rejects NaN, which `seconds < 0` would let through.
    if (!entry || !(seconds >= 0)) return;
    // The same rounding as a stepped run's mix target, so that a jump lands
    // on the sample frame the mix would have reached.
    const double frame = std::min(std::round(seconds * mixRate),
                                  static_cast<double>(std::numeric_limits<unsigned>::max()));
    if (entry->song)
        FMUSIC_SetPosition(entry->song, static_cast<unsigned>(frame));
    else if (entry->stream)
        FSOUND_Stream_SetPosition(entry->stream, static_cast<unsigned>(frame));
}

bool FmodSoundSystem::heardTime(Music* music, double& seconds) {
    Entry* entry = music ? find(music) : nullptr;
    // Only a real-time device with audible output reports a heard time; offline rendering or a
    // volume of zero returns false, leaving the caller to use its own time.
    if (!entry || FSOUND_GetOutput() != FSOUND_OUTPUT_DEVICE || FSOUND_GetOutputVolume() <= 0.0f)
        return false;
    if (entry->song) return FMUSIC_GetHeardTime(entry->song, &seconds);
    return entry->stream && FSOUND_Stream_GetHeardTime(entry->stream, &seconds);
}

// The sound layer's own render; used to advance the mix when no device is open.
bool FmodSoundSystem::render(int16_t* out, int frames) { return FSOUND_Render(out, frames); }

void FmodSoundSystem::setVolume(float volume) {
    FSOUND_SetOutputVolume(std::clamp(volume, 0.0f, 1.0f));
}

void FmodSoundSystem::stop(Music* music) {
    Entry* entry = music ? find(music) : nullptr;
    if (!entry) return;
    if (entry->song) {
        FMUSIC_StopSong(entry->song);
    } else if (entry->stream) {
        FSOUND_Stream_Close(entry->stream);
        delete[] entry->memoryCopy;
        entry->stream = nullptr;
        entry->memoryCopy = nullptr;
    }
}
