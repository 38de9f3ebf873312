// The music on a private mixer: the same source classes, mixer and spectrum
// unit the sound layer plays it through, so the bands come out the same.
#include "sound/SpectrumTrace.h"

#include <algorithm>

#include "sound/ModuleSong.h"
#include "sound/MpegStream.h"

std::unique_ptr<SpectrumTrace> SpectrumTrace::open(const void* data, size_t size, int mixRate) {
    if (!data || size == 0 || mixRate <= 0) return nullptr;
    const uint8_t* first = static_cast<const uint8_t*>(data);
    std::unique_ptr<SpectrumTrace> trace(
        new SpectrumTrace(std::vector<uint8_t>(first, first + size)));
    // As the sound system tries them: a module first, then a stream.
    trace->source = ModuleSong::load(trace->bytes.data(), size, mixRate, false);
    if (!trace->source) trace->source = MpegStream::open(trace->bytes.data(), size, mixRate);
    if (!trace->source) return nullptr;
    trace->mixer.start(trace->source.get(), -1);
    return trace;
}

SpectrumTrace::SpectrumTrace(std::vector<uint8_t> bytes)
    : bytes(std::move(bytes)), mixer(1, false), window(Mixer::windowSize) {
    analyser.setActive(true);
}

SpectrumTrace::~SpectrumTrace() { mixer.stop(source.get()); }

void SpectrumTrace::sampleAt(int64_t frame, float* out, int count) {
    while (mixedFrames < frame) {
        const int frames = static_cast<int>(std::min<int64_t>(frame - mixedFrames, 4096));
        block.resize(2 * static_cast<size_t>(frames));
        mixer.mix(block.data(), frames);
        mixedFrames += frames;
    }
    mixer.latestSamples(window.data());
    SpectrumAnalyser::sampleBands(analyser.analyse(window.data()), out, count);
}
