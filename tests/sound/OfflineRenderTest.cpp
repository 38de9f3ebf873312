// Offline output: no device, the mix advancing only when asked, so analysis
// and capture run as fast as the machine allows and repeat exactly.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "SoundFixtures.h"
#include "tests/support/FileBytes.h"
#include "resources/FileData.h"
#include "sound/Music.h"
#include "sound/SoundLayer.h"
#include "sound/SoundSystem.h"

namespace {

class OfflineRender : public testing::Test {
protected:
    void SetUp() override {
        mp3 = sineMp3(folder, 1000.0, 2.0, 44100, 0.5);
        ASSERT_FALSE(mp3.empty()) << "lame failed";
    }
    void TearDown() override { FSOUND_Close(); }

    // The whole stream, mixed offline in blocks of the given sizes in turn.
    std::vector<int16_t> renderStream(const std::vector<int>& blocks) {
        std::vector<int16_t> all;
        EXPECT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_NONREALTIME));
        EXPECT_TRUE(FSOUND_Init(44100, 32, 0));
        MpegStream* stream =
            FSOUND_Stream_Open(mp3.data(), FSOUND_LOADMEMORY, 0, static_cast<int>(mp3.size()));
        EXPECT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
        for (size_t i = 0; all.size() < 2 * 44100 * 3; ++i) {
            std::vector<int16_t> block(2 * static_cast<size_t>(blocks[i % blocks.size()]));
            EXPECT_TRUE(FSOUND_Render(block.data(), blocks[i % blocks.size()]));
            all.insert(all.end(), block.begin(), block.end());
        }
        FSOUND_Close();
        return all;
    }

    TemporaryFolder folder;
    std::vector<uint8_t> mp3;
};

int peakAbove(const std::vector<int16_t>& samples, size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from; i < to && i < samples.size(); ++i)
        peak = std::max(peak, std::abs(static_cast<int>(samples[i])));
    return peak;
}

// Music that makes no sound is refused as unplayable: a silent MP3, and the
// show's kind of music stored as a WAV file, whose samples hold MPEG sync
// words that decode to a fraction of a second of silence.
TEST_F(OfflineRender, MusicThatDecodesToSilenceIsRefused) {
    ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_NONREALTIME));
    ASSERT_TRUE(FSOUND_Init(44100, 32, 0));
    const std::vector<uint8_t> silent = sineMp3(folder, 1000.0, 12.0, 44100, 0.0);
    ASSERT_FALSE(silent.empty());
    EXPECT_EQ(FSOUND_Stream_Open(silent.data(), FSOUND_LOADMEMORY, 0, int(silent.size())), nullptr);

    // The show's music as a WAV file (a sine's WAV holds no sync word at all).
    const std::string music = DOZIVI_DATA_DIR "/tulvo3.mp3";
    if (pathExists(music)) {
        const std::string wavPath = folder.file("music.wav");
        ASSERT_EQ(std::system(("lame --quiet --decode " + music + " " + wavPath).c_str()), 0);
        const std::vector<uint8_t> wav = readFileBytes(wavPath);
        ASSERT_GT(wav.size(), 44100u * 4 * 60);
        EXPECT_EQ(FSOUND_Stream_Open(wav.data(), FSOUND_LOADMEMORY, 0, int(wav.size())), nullptr);
    }

    // Quiet but audible music plays, and from its first sample.
    const std::vector<uint8_t> quiet = sineMp3(folder, 1000.0, 2.0, 44100, 0.01);
    MpegStream* stream =
        FSOUND_Stream_Open(quiet.data(), FSOUND_LOADMEMORY, 0, static_cast<int>(quiet.size()));
    ASSERT_NE(stream, nullptr);
    EXPECT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    std::vector<int16_t> block(2 * 44100);
    ASSERT_TRUE(FSOUND_Render(block.data(), 44100));
    EXPECT_GT(peakAbove(block, 0, 2 * 4410), 200);
}

TEST_F(OfflineRender, TheMixIsTheSameWhateverTheBlockSizes) {
    const std::vector<int16_t> whole = renderStream({44100});
    const std::vector<int16_t> pieces = renderStream({1, 735, 1024, 4097, 333});
    ASSERT_GE(pieces.size(), whole.size());
    EXPECT_TRUE(std::equal(whole.begin(), whole.end(), pieces.begin()));
    // Two seconds of a half-scale sine, then silence once the stream has ended.
    EXPECT_GT(peakAbove(whole, 2 * 22050, 2 * 44100), 14000);
    EXPECT_EQ(peakAbove(whole, 2 * 44100 * 2 + 4000, whole.size()), 0);
}

TEST_F(OfflineRender, TheSpectrumReadsTheLatestRenderedSamples) {
    ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_NONREALTIME));
    ASSERT_TRUE(FSOUND_Init(44100, 32, 0));
    ASSERT_TRUE(FSOUND_DSP_SetActive(FSOUND_DSP_GetFFTUnit(), true));
    MpegStream* stream =
        FSOUND_Stream_Open(mp3.data(), FSOUND_LOADMEMORY, 0, static_cast<int>(mp3.size()));
    ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    EXPECT_EQ(*std::max_element(FSOUND_DSP_GetSpectrum(), FSOUND_DSP_GetSpectrum() + 512), 0.0f)
        << "nothing is mixed before the first render";

    std::vector<int16_t> block(2 * 22050);
    ASSERT_TRUE(FSOUND_Render(block.data(), 22050));
    const float* bands = FSOUND_DSP_GetSpectrum();
    EXPECT_EQ(loudestBand(bands, 512), 23);  // 1000 Hz in 43 Hz bands
    EXPECT_GT(bands[23], 0.1f);
}

// The same mix at full volume and at a quarter: the samples a quarter as
// large, the spectrum the same, band for band.
TEST_F(OfflineRender, TheVolumeChangesTheSoundButNotTheSpectrum) {
    EXPECT_FALSE(FSOUND_SetOutputVolume(0.5f)) << "closed";
    EXPECT_EQ(FSOUND_GetOutputVolume(), 1.0f);
    std::vector<int16_t> sound[2];
    std::vector<float> spectra[2];
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_NONREALTIME));
        ASSERT_TRUE(FSOUND_Init(44100, 32, 0));
        ASSERT_TRUE(FSOUND_DSP_SetActive(FSOUND_DSP_GetFFTUnit(), true));
        EXPECT_EQ(FSOUND_GetOutputVolume(), 1.0f);
        EXPECT_FALSE(FSOUND_SetOutputVolume(1.5f));
        EXPECT_FALSE(FSOUND_SetOutputVolume(-0.1f));
        if (run == 1) {
            ASSERT_TRUE(FSOUND_SetOutputVolume(0.25f));
        }
        MpegStream* stream =
            FSOUND_Stream_Open(mp3.data(), FSOUND_LOADMEMORY, 0, static_cast<int>(mp3.size()));
        ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
        for (int block = 0; block < 20; ++block) {
            std::vector<int16_t> samples(2 * 2205);
            ASSERT_TRUE(FSOUND_Render(samples.data(), 2205));
            sound[run].insert(sound[run].end(), samples.begin(), samples.end());
            const float* bands = FSOUND_DSP_GetSpectrum();
            spectra[run].insert(spectra[run].end(), bands, bands + 512);
        }
        FSOUND_Close();
    }
    EXPECT_EQ(spectra[0], spectra[1]);
    ASSERT_EQ(sound[0].size(), sound[1].size());
    int worst = 0;
    for (size_t i = 0; i < sound[0].size(); ++i)
        worst = std::max(worst, std::abs(sound[0][i] - 4 * sound[1][i]));
    EXPECT_LE(worst, 2);
    EXPECT_GT(peakAbove(sound[1], 0, sound[1].size()), 3500);
}

TEST_F(OfflineRender, OutputIsChosenOnlyWhileClosedAndOnlyUntilClose) {
    EXPECT_FALSE(FSOUND_SetOutput(7));
    EXPECT_FALSE(FSOUND_Render(nullptr, 0)) << "closed";
    ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_NONREALTIME));
    ASSERT_TRUE(FSOUND_Init(44100, 32, 0));
    EXPECT_FALSE(FSOUND_SetOutput(FSOUND_OUTPUT_DEVICE)) << "open";
    int16_t frame[2] = {1, 1};
    EXPECT_TRUE(FSOUND_Render(frame, 1));
    EXPECT_EQ(frame[0], 0) << "silence while nothing plays";
    FSOUND_Close();

    // Closing returns to the device, which plays in real time by itself.
    ASSERT_TRUE(FSOUND_Init(44100, 32, 0));
    frame[0] = 5;
    EXPECT_FALSE(FSOUND_Render(frame, 1));
    EXPECT_EQ(frame[0], 5);
}

TEST_F(OfflineRender, AnOfflineSoundSystemPlaysMusicThroughRender) {
    std::unique_ptr<SoundSystem> system(createOfflineSoundSystem(44100, true));
    FileData file("tone.mp3", mp3.data(), static_cast<uint32_t>(mp3.size()));
    std::unique_ptr<Music> music(system->load(&file));
    ASSERT_NE(music, nullptr);
    system->play(music.get());
    std::vector<int16_t> block(2 * 4410);
    ASSERT_TRUE(system->render(block.data(), 4410));
    std::vector<float> bands(64);
    system->getSpectrum(bands.data(), 64);
    EXPECT_EQ(loudestBand(bands.data(), 64), 3) << "band 24 is the sampled one nearest 1000 Hz";
    system->stop(music.get());
    system.reset();

    std::unique_ptr<SoundSystem> live(createSoundSystem(44100, true));
    EXPECT_FALSE(live->render(block.data(), 1)) << "a real-time system mixes by itself";
}

}  // namespace
