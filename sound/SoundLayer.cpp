// The layer's state lives in one object created by FSOUND_Init and destroyed
// by FSOUND_Close: the mixer behind the device, the spectrum unit, and the
// songs and streams handed out, which it owns.
#include "sound/SoundLayer.h"

#include "sound/AudioFallback.h"
#include "sound/Mixer.h"
#include "sound/ModuleSong.h"
#include "sound/MpegStream.h"
#include "sound/SpectrumAnalyser.h"

#include <SDL/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct LayerState {
    explicit LayerState(int mixRate, int channelCount) : mixRate(mixRate), mixer(channelCount) {}

    int mixRate;
    bool deviceOpen = false;
    bool realTime = true;
    bool silentDevice = false;  // SDL's dummy driver
    Mixer mixer;
    SpectrumAnalyser analyser;
    std::vector<std::unique_ptr<ModuleSong>> songs;
    std::vector<std::unique_ptr<MpegStream>> streams;
    float window[Mixer::windowSize] = {};
};

LayerState* layer = nullptr;
int nextOutput = FSOUND_OUTPUT_DEVICE;

template <typename T>
bool owns(const std::vector<std::unique_ptr<T>>& list, const T* item) {
    return item && std::any_of(list.begin(), list.end(), [item](const std::unique_ptr<T>& held) {
               return held.get() == item;
           });
}

// Whether something in the source's first FSOUND_AUDIBLE_WITHIN seconds
// reaches FSOUND_AUDIBLE_LEVEL; the source is rewound either way. Bytes that
// only happen to look like music (a WAV file holds MPEG sync words, say)
// decode to silence or stop within a frame or two.
bool soundsAtFirst(AudioSource& source, int mixRate) {
    constexpr int blockFrames = 4096;
    std::vector<float> block(2 * blockFrames);
    const long long wanted = static_cast<long long>(FSOUND_AUDIBLE_WITHIN) * mixRate;
    bool audible = false;
    for (long long done = 0; !audible && done < wanted; done += blockFrames) {
        const int got = source.render(block.data(), blockFrames);
        for (int i = 0; i < 2 * got && !audible; ++i)
            audible = std::fabs(block[static_cast<size_t>(i)]) >= FSOUND_AUDIBLE_LEVEL;
        if (got < blockFrames) break;
    }
    source.rewind();
    return audible;
}

// Moves a song or stream; one that had played to its end (the mixer took it
// off its channel) is put back to play on from the new place.
void moveAndResume(AudioSource& source, unsigned position) {
    const bool playedOut = source.finished() && layer->mixer.channelOf(&source) < 0;
    layer->mixer.seek(&source, position);
    if (playedOut && !source.finished()) layer->mixer.start(&source, -1);
}

// The byte range a load names, or null when it is not one.
const uint8_t* byteRange(const void* data, int offset, int length, unsigned mode) {
    if (!(mode & FSOUND_LOADMEMORY)) {
        std::fprintf(stderr, "sound: only loading from memory is supported\n");
        return nullptr;
    }
    if (!data || offset < 0 || length <= 0) return nullptr;
    return static_cast<const uint8_t*>(data) + offset;
}

}  // namespace

bool FSOUND_Init(int mixRate, int maxSoftwareChannels, unsigned) {
    if (layer) {
        std::fprintf(stderr, "sound: already initialised\n");
        return false;
    }
    if (mixRate < 8000 || mixRate > 192000 || maxSoftwareChannels < 1 ||
        maxSoftwareChannels > 1024) {
        std::fprintf(stderr, "sound: cannot mix %d channels at %d Hz\n", maxSoftwareChannels,
                     mixRate);
        return false;
    }
    layer = new LayerState(mixRate, maxSoftwareChannels);
    if (nextOutput == FSOUND_OUTPUT_NONREALTIME) {
        layer->realTime = false;
        return true;
    }

    SDL_AudioSpec wanted = {};
    wanted.freq = mixRate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = Mixer::blockFrames;
    wanted.callback = Mixer::audioCallback;
    wanted.userdata = &layer->mixer;
    layer->deviceOpen = openAudioWithFallback(&wanted);
    if (!layer->deviceOpen) return false;
    char driver[32] = {};
    layer->silentDevice =
        SDL_AudioDriverName(driver, sizeof driver) && std::string(driver) == "dummy";
    // SDL hands the device `samples` frames at a time, when the block before
    // has room to be played: one block of latency.
    layer->mixer.playOnDevice(mixRate, wanted.samples);
    SDL_PauseAudio(0);
    return true;
}

void FSOUND_Close() {
    if (!layer) return;
    // The audio thread ends before anything it reads is freed. In SDL 1.2
    // closing the device also shuts the audio subsystem down.
    if (layer->deviceOpen) SDL_CloseAudio();
    delete layer;
    layer = nullptr;
    nextOutput = FSOUND_OUTPUT_DEVICE;
}

bool FSOUND_SetOutput(int output) {
    if (layer || (output != FSOUND_OUTPUT_DEVICE && output != FSOUND_OUTPUT_NONREALTIME))
        return false;
    nextOutput = output;
    return true;
}

int FSOUND_GetOutput() {
    if (!layer) return -1;
    if (!layer->realTime) return FSOUND_OUTPUT_NONREALTIME;
    return layer->deviceOpen && !layer->silentDevice ? FSOUND_OUTPUT_DEVICE : FSOUND_OUTPUT_NOSOUND;
}

bool FSOUND_Render(int16_t* out, int frames) {
    if (!layer || layer->realTime || !out || frames < 0) return false;
    layer->mixer.mix(out, frames);
    return true;
}

bool FSOUND_SetOutputVolume(float volume) {
    if (!layer || !(volume >= 0.0f && volume <= 1.0f)) return false;
    layer->mixer.setVolume(volume);
    return true;
}

float FSOUND_GetOutputVolume() { return layer ? layer->mixer.getVolume() : 1.0f; }

SpectrumAnalyser* FSOUND_DSP_GetFFTUnit() { return layer ? &layer->analyser : nullptr; }

bool FSOUND_DSP_SetActive(SpectrumAnalyser* unit, bool active) {
    if (!layer || unit != &layer->analyser) return false;
    unit->setActive(active);
    return true;
}

const float* FSOUND_DSP_GetSpectrum() {
    static const float silence[SpectrumAnalyser::bandCount] = {};
    if (!layer) return silence;
    if (!layer->analyser.active()) return layer->analyser.bands();
    layer->mixer.latestSamples(layer->window);
    return layer->analyser.analyse(layer->window);
}

ModuleSong* FMUSIC_LoadSongEx(const void* data, int offset, int length, unsigned mode, const int*,
                              int) {
    const uint8_t* bytes = byteRange(data, offset, length, mode);
    if (!layer || !bytes) return nullptr;
    std::unique_ptr<ModuleSong> song = ModuleSong::load(bytes, static_cast<size_t>(length),
                                                        layer->mixRate, !(mode & FSOUND_LOOP_OFF));
    if (!song || !soundsAtFirst(*song, layer->mixRate)) return nullptr;
    layer->songs.push_back(std::move(song));
    return layer->songs.back().get();
}

bool FMUSIC_PlaySong(ModuleSong* song) {
    if (!layer || !owns(layer->songs, song)) return false;
    // Off the mixer first: only then may the main thread touch the song.
    layer->mixer.stop(song);
    song->rewind();
    return layer->mixer.start(song, -1) >= 0;
}

bool FMUSIC_StopSong(ModuleSong* song) {
    if (!layer || !owns(layer->songs, song)) return false;
    layer->mixer.stop(song);
    return true;
}

bool FMUSIC_SetPaused(ModuleSong* song, bool paused) {
    if (!layer || !owns(layer->songs, song)) return false;
    return layer->mixer.setPaused(layer->mixer.channelOf(song), paused);
}

bool FMUSIC_GetPaused(ModuleSong* song) {
    if (!layer || !owns(layer->songs, song)) return false;
    return layer->mixer.isPaused(layer->mixer.channelOf(song));
}

bool FMUSIC_SetPosition(ModuleSong* song, unsigned position) {
    if (!layer || !owns(layer->songs, song)) return false;
    moveAndResume(*song, position);
    return true;
}

MpegStream* FSOUND_Stream_Open(const void* data, unsigned mode, int offset, int length) {
    const uint8_t* bytes = byteRange(data, offset, length, mode);
    if (!layer || !bytes) return nullptr;
    std::unique_ptr<MpegStream> stream =
        MpegStream::open(bytes, static_cast<size_t>(length), layer->mixRate);
    if (!stream || !soundsAtFirst(*stream, layer->mixRate)) return nullptr;
    // A listener cannot tell the last bit of a sample; a render can.
    stream->setQuickSeeks(layer->realTime);
    layer->streams.push_back(std::move(stream));
    return layer->streams.back().get();
}

int FSOUND_Stream_Play(int channel, MpegStream* stream) {
    if (!layer || !owns(layer->streams, stream)) return -1;
    int playing = layer->mixer.channelOf(stream);
    if (playing >= 0) return playing;
    // Not on the mixer, so the audio thread does not touch it.
    if (stream->finished()) stream->rewind();
    return layer->mixer.start(stream, channel);
}

bool FSOUND_Stream_Close(MpegStream* stream) {
    if (!layer || !owns(layer->streams, stream)) return false;
    layer->mixer.stop(stream);
    auto& streams = layer->streams;
    streams.erase(std::find_if(
        streams.begin(), streams.end(),
        [stream](const std::unique_ptr<MpegStream>& held) { return held.get() == stream; }));
    return true;
}

bool FSOUND_Stream_SetPosition(MpegStream* stream, unsigned position) {
    if (!layer || !owns(layer->streams, stream)) return false;
    moveAndResume(*stream, position);
    return true;
}

bool FSOUND_Stream_SetTime(MpegStream* stream, int milliseconds) {
    if (!layer || milliseconds < 0) return false;
    const double frames = std::round(milliseconds / 1000.0 * layer->mixRate);
    return FSOUND_Stream_SetPosition(stream, static_cast<unsigned>(frames));
}

unsigned FSOUND_Stream_GetPosition(MpegStream* stream) {
    if (!layer || !owns(layer->streams, stream)) return 0;
    return static_cast<unsigned>(layer->mixer.positionOf(stream));
}

int FSOUND_Stream_GetChannel(MpegStream* stream) {
    if (!layer || !owns(layer->streams, stream)) return -1;
    return layer->mixer.channelOf(stream);
}

bool FSOUND_Stream_GetHeardTime(MpegStream* stream, double* seconds) {
    if (!layer || !seconds || !owns(layer->streams, stream)) return false;
    return layer->mixer.heardSeconds(stream, *seconds);
}

bool FMUSIC_GetHeardTime(ModuleSong* song, double* seconds) {
    if (!layer || !seconds || !owns(layer->songs, song)) return false;
    return layer->mixer.heardSeconds(song, *seconds);
}

bool FSOUND_SetPaused(int channel, bool paused) {
    return layer && layer->mixer.setPaused(channel, paused);
}

bool FSOUND_GetPaused(int channel) { return layer && layer->mixer.isPaused(channel); }
