// The software mixer behind the audio device: a fixed number of channels, each
// playing one song or stream, summed with clipping into 16-bit stereo, and a
// record of the latest output for the spectrum.
//
// `mix` runs on SDL's audio thread with SDL's audio lock held; every other
// operation takes that lock (SDL_LockAudio) around the state it shares, so the
// main thread may start, stop, pause, seek and destroy sources while audio
// plays. A mixer that no device calls can go without the lock.
#pragma once

#include "sound/AudioSource.h"

#include <cstddef>
#include <cstdint>
#include <vector>

class Mixer {
public:
    static constexpr int windowSize = 1024;   // mono samples kept for the spectrum
    static constexpr int blockFrames = 1024;  // frames rendered per source pass

    // `shared` false: no audio thread ever calls this mixer, so nothing locks.
    explicit Mixer(int channelCount, bool shared = true);
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    // Plays `source` on `channel`, or on the first free channel when `channel`
    // is -1. A busy channel is taken over. Returns the channel, the one it is
    // already on when `source` plays, or -1 when there is no such channel or
    // no free one.
    int start(AudioSource* source, int channel);
    // Takes `source` off its channel; after this the audio thread no longer
    // touches it, so it may be rewound or destroyed.
    void stop(AudioSource* source);
    // The channel `source` plays on, or -1.
    int channelOf(AudioSource* source) const;

    // A paused channel adds nothing to the mix and its source keeps its place.
    // Starting a source on a channel, stopping it and its end all unpause the
    // channel. False for a channel that does not exist.
    bool setPaused(int channel, bool paused);
    bool isPaused(int channel) const;

    // Moves `source` to sample frame `frame`, whether it plays or not.
    void seek(AudioSource* source, int64_t frame);
    // The sample frame `source` renders next, read between two mixes.
    int64_t positionOf(const AudioSource* source) const;

    // Fills `frames` interleaved stereo frames of `out`. Sources that end are
    // taken off their channels.
    void mix(int16_t* out, int frames);
    // SDL audio callback; `userdata` is the Mixer.
    static void audioCallback(void* userdata, uint8_t* stream, int length);

    // Copies the latest `windowSize` output samples, mixed to mono, oldest first.
    void latestSamples(float* out) const;

private:
    bool shared;
    std::vector<AudioSource*> channels;
    std::vector<bool> paused;    // per channel
    std::vector<float> sum;      // blockFrames stereo frames being mixed
    std::vector<float> scratch;  // one source's block
    std::vector<float> history;  // ring of windowSize mono samples
    size_t historyPos = 0;       // where the next sample goes
};
