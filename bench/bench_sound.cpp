// Sound costs per frame of the show: reading the spectrum (copying the latest
// samples out of the mixer and the FFT), and the audio callback mixing one
// block of 1024 frames of an MP3 stream (decoding included).
#include "sound/FmodSoundSystem.h"
#include "sound/Mixer.h"
#include "sound/MpegStream.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "tests/sound/SoundFixtures.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// Ten seconds of a 1 kHz sine, encoded by the lame tool.
std::vector<uint8_t> makeMp3() {
    TemporaryFolder folder;
    return sineMp3(folder, 1000.0, 10.0, 44100, 0.5);
}

void getSpectrum64(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    FmodSoundSystem system(44100, true);
    float out[64];
    for (auto _ : state) {
        system.getSpectrum(out, 64);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(getSpectrum64);

void mixOneStreamBlock(benchmark::State& state) {
    static const std::vector<uint8_t> mp3 = makeMp3();
    if (mp3.empty()) {
        state.SkipWithError("lame could not make the MP3");
        return;
    }
    std::unique_ptr<MpegStream> stream = MpegStream::open(mp3.data(), mp3.size(), 44100);
    Mixer mixer(32);
    mixer.start(stream.get(), -1);
    std::vector<int16_t> out(2 * 1024);
    for (auto _ : state) {
        mixer.mix(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
        if (stream->finished()) {
            state.PauseTiming();
            stream->rewind();
            mixer.start(stream.get(), -1);
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(mixOneStreamBlock);

}  // namespace

BENCHMARK_MAIN();
