// The spectrum traced on a private mixer against the sound system's own
// offline mix, read at a stepped run's frame positions: the same numbers, to
// the bit, for a stream and for a song.
#include "sound/SpectrumTrace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SoundFixtures.h"
#include "resources/FileData.h"
#include "sound/Music.h"
#include "sound/SoundSystem.h"

namespace {

constexpr int rate = 44100;
constexpr int bands = 64;

// The 64 sampled bands the offline sound system shows at each 60th of a
// second, as a stepped run of the show reads them.
std::vector<float> systemSpectra(const std::vector<uint8_t>& bytes, int frames) {
    std::unique_ptr<SoundSystem> system(createOfflineSoundSystem(rate, true));
    FileData file("music", bytes.data(), static_cast<uint32_t>(bytes.size()));
    std::unique_ptr<Music> music(system->load(&file));
    EXPECT_NE(music, nullptr);
    system->play(music.get());
    std::vector<float> all(static_cast<size_t>(frames) * bands);
    std::vector<int16_t> block;
    int64_t mixed = 0;
    for (int k = 0; k < frames; ++k) {
        const int64_t target = std::llround(static_cast<double>(k) / 60 * rate);
        block.resize(2 * static_cast<size_t>(target - mixed));
        system->render(block.data(), static_cast<int>(target - mixed));
        mixed = target;
        system->getSpectrum(&all[static_cast<size_t>(k) * bands], bands);
    }
    system->stop(music.get());
    return all;
}

std::vector<float> tracedSpectra(const std::vector<uint8_t>& bytes, int frames) {
    std::unique_ptr<SpectrumTrace> trace = SpectrumTrace::open(bytes.data(), bytes.size(), rate);
    EXPECT_NE(trace, nullptr);
    std::vector<float> all(static_cast<size_t>(frames) * bands);
    if (!trace) return all;
    for (int k = 0; k < frames; ++k)
        trace->sampleAt(std::llround(static_cast<double>(k) / 60 * rate),
                        &all[static_cast<size_t>(k) * bands], bands);
    return all;
}

TEST(SpectrumTrace, ReadsWhatTheSoundSystemsMixShowsToTheBit) {
    TemporaryFolder folder;
    const std::vector<uint8_t> mp3 = mp3FromWav(folder, sweepWav(100, 12000, 3.0, rate, 0.8));
    ASSERT_FALSE(mp3.empty()) << "lame failed";
    const std::vector<uint8_t> module = squareWaveModule();
    for (const std::vector<uint8_t>* music : {&mp3, &module}) {
        // Past the end of the sweep, into the silence after it.
        const std::vector<float> expected = systemSpectra(*music, 200);
        const std::vector<float> traced = tracedSpectra(*music, 200);
        EXPECT_EQ(traced, expected);
        float loudest = 0;
        for (float value : expected) loudest = std::max(loudest, value);
        EXPECT_GT(loudest, 0.5f) << "the music shows in the bands";
    }
}

TEST(SpectrumTrace, OnlyGoesForwardAndRefusesWhatIsNotMusic) {
    TemporaryFolder folder;
    const std::vector<uint8_t> mp3 = sineMp3(folder, 1000, 1.0, rate, 0.5);
    std::unique_ptr<SpectrumTrace> trace = SpectrumTrace::open(mp3.data(), mp3.size(), rate);
    ASSERT_NE(trace, nullptr);
    std::vector<float> at(bands), back(bands);
    trace->sampleAt(22050, at.data(), bands);
    trace->sampleAt(100, back.data(), bands);
    EXPECT_EQ(back, at) << "an earlier frame reads where the mix stands";
    EXPECT_EQ(trace->mixed(), 22050);

    const std::string text = "neither a module nor MPEG audio";
    EXPECT_EQ(SpectrumTrace::open(text.data(), text.size(), rate), nullptr);
    EXPECT_EQ(SpectrumTrace::open(nullptr, 10, rate), nullptr);
}

}  // namespace
