// The spectrum a piece of music shows in the mix when it plays alone from its
// beginning, read at sample positions that only move forward. It mixes on a
// decoder, a mixer and a spectrum unit of its own, without a device and
// without the sound layer, so it runs on the main thread beside the music
// that plays and changes nothing there; the same bytes give the same numbers
// the sound layer's mix gives, on every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "sound/Mixer.h"
#include "sound/SpectrumAnalyser.h"

class AudioSource;

class SpectrumTrace {
public:
    // Null when the bytes are neither a module nor MPEG audio. The bytes are
    // copied. A module plays once, as the sound system plays it.
    static std::unique_ptr<SpectrumTrace> open(const void* data, size_t size, int mixRate);
    ~SpectrumTrace();
    SpectrumTrace(const SpectrumTrace&) = delete;
    SpectrumTrace& operator=(const SpectrumTrace&) = delete;

    // Mixes on to sample frame `frame` and writes `count` values sampled from
    // the bands of the latest samples there, as SoundSystem::getSpectrum
    // samples them. A frame before the last one asked for reads the last one.
    void sampleAt(int64_t frame, float* out, int count);

    // Where the mix stands.
    int64_t mixed() const { return mixedFrames; }

private:
    explicit SpectrumTrace(std::vector<uint8_t> bytes);

    std::vector<uint8_t> bytes;  // what the decoder reads
    std::unique_ptr<AudioSource> source;
    Mixer mixer;
    SpectrumAnalyser analyser;
    std::vector<int16_t> block;  // mixed output, dropped
    std::vector<float> window;   // the latest samples
    int64_t mixedFrames = 0;
};
