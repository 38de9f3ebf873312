// Sound costs per frame of the show: reading the spectrum (copying the latest
// samples out of the mixer and the FFT), and the audio callback mixing one
// block of 1024 frames of an MP3 stream (decoding included).
#include "sound/FmodSoundSystem.h"
#include "sound/Mixer.h"
#include "sound/MpegStream.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

void put(std::ofstream& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Ten seconds of a 1 kHz sine with a little noise, encoded by the lame tool.
std::vector<uint8_t> makeMp3() {
    const std::string base = "/tmp/dozivi-bench-sound-" + std::to_string(getpid());
    const int rate = 44100, frames = rate * 10;
    {
        std::ofstream wav(base + ".wav", std::ios::binary);
        wav.write("RIFF", 4);
        put(wav, 36 + 2 * frames, 4);
        wav.write("WAVEfmt ", 8);
        put(wav, 16, 4);
        put(wav, 1, 2);
        put(wav, 1, 2);
        put(wav, rate, 4);
        put(wav, rate * 2, 4);
        put(wav, 2, 2);
        put(wav, 16, 2);
        wav.write("data", 4);
        put(wav, 2 * frames, 4);
        for (int n = 0; n < frames; ++n) {
            double v = 0.5 * std::sin(2.0 * M_PI * 1000.0 * n / rate) +
                       0.05 * (std::rand() / double(RAND_MAX) - 0.5);
            put(wav, static_cast<uint16_t>(static_cast<int16_t>(v * 32767.0)), 2);
        }
    }
    const std::string command = "lame --quiet -b 192 " + base + ".wav " + base + ".mp3";
    std::vector<uint8_t> bytes;
    if (std::system(command.c_str()) == 0) {
        std::ifstream in(base + ".mp3", std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::remove((base + ".wav").c_str());
    std::remove((base + ".mp3").c_str());
    return bytes;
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
