// The software mixer behind the audio device: a fixed number of channels, each
// playing one song or stream, summed with clipping into 16-bit stereo, a
// record of the latest output for the spectrum, and the schedule of what the
// device plays when, for where a listener is in each source.
//
// `mix` runs on SDL's audio thread with SDL's audio lock held; every other
// operation takes that lock (SDL_LockAudio) around the state it shares, so the
// main thread may start, stop, pause, seek and destroy sources while audio
// plays. A mixer that no device calls can go without the lock.
#pragma once

#include "sound/AudioSource.h"
#include "sound/PlaybackSchedule.h"

#include <cstddef>
#include <cstdint>
#include <functional>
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

    // Seconds on a steady clock; the default reads std::chrono::steady_clock.
    using Clock = std::function<double()>;
    // What mix fills from now on is handed to a device playing
    // `framesPerSecond` frames a second `latencyFrames` after the hand-off
    // (PlaybackSchedule), the time read from `clock` (null: the default).
    void playOnDevice(int framesPerSecond, int latencyFrames, Clock clock = nullptr);
    // Where a listener is in `source` now, in seconds from its beginning: the
    // schedule's position, or the source's own while none of its frames
    // since it was started or moved has been handed over. False for a source
    // that does not play, is paused, or without a device.
    bool heardSeconds(const AudioSource* source, double& seconds) const;
    // SDL audio callback; `userdata` is the Mixer.
    static void audioCallback(void* userdata, uint8_t* stream, int length);

    // Copies the latest `windowSize` output samples, mixed to mono, oldest
    // first, as mixed: before the volume.
    void latestSamples(float* out) const;

    // Scales what `mix` puts out, from 0 (silence) to 1 (as mixed, the
    // start); the samples latestSamples keeps do not change with it.
    void setVolume(float volume);
    float getVolume() const;

private:
    bool shared;
    std::vector<AudioSource*> channels;
    std::vector<bool> paused;    // per channel
    std::vector<float> sum;      // blockFrames stereo frames being mixed
    std::vector<float> scratch;  // one source's block
    std::vector<float> history;  // ring of windowSize mono samples
    size_t historyPos = 0;       // where the next sample goes
    float volume = 1;
    PlaybackSchedule schedule;
    Clock clock;
    // Per channel, while a mix runs: the source it plays and its frame as the
    // mix begins (a source that ends leaves its channel during the mix).
    std::vector<AudioSource*> spanSources;
    std::vector<int64_t> spanStarts;
};
