// The sound layer's calls over a real SDL audio device (the dummy driver in
// the test environment, which plays in real time).
#include "sound/SoundLayer.h"
#include "sound/SpectrumAnalyser.h"

#include <gtest/gtest.h>

#include <SDL/SDL.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "SoundFixtures.h"

namespace {

using Clock = std::chrono::steady_clock;

// Reads exactly 512 floats, so every pointer handed in must cover that many; the helpers below
// pass it the live array from FSOUND_DSP_GetSpectrum.
float loudest(const float* bands) { return *std::max_element(bands, bands + 512); }

// The closed-layer test expects this to read 0, so FSOUND_DSP_GetSpectrum must return a readable
// array even before FSOUND_Init and after FSOUND_Close.
float loudestValue() { return loudest(FSOUND_DSP_GetSpectrum()); }

// Polls the spectrum until `wanted` holds of it, for up to `seconds`.
bool spectrumBecomes(const std::function<bool(const float*)>& wanted, double seconds) {
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    // The do-while checks once before any sleep, so a spectrum that already holds passes at once,
    // even with a deadline of zero.
    do {
        if (wanted(FSOUND_DSP_GetSpectrum())) return true;
        // Polls every 10 ms while the audio thread updates the spectrum on its own; a two-second
        // wait is about 200 polls.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (Clock::now() < end);
    return false;
}

// `band` the loudest, within the two seconds the longest test tone plays.
bool spectrumPeaksIn(int band) {
    return spectrumBecomes(
        [band](const float* bands) {
            // The 0.1 floor stops a near-silent spectrum whose faint noise happens to peak in
            // `band` from counting as the tone.
            return bands[band] > 0.1f && loudestBand(bands, 512) == band;
        },
        2.0);
}

bool spectrumShowsSound() {
    // Any band above 0.01 counts as sound; the song's loudest band is not checked, only that
    // something plays.
    return spectrumBecomes([](const float* bands) { return loudest(bands) > 0.01f; }, 2.0);
}

// Silence comes at the latest when the tone ends; a busy machine only makes
// the wait longer.
bool spectrumFallsSilent() {
    // Requires exactly 0.0 in every band, not just a small value, so the layer must clear the
    // spectrum when nothing plays; the 60-second cap only guards against a hang.
    return spectrumBecomes([](const float* bands) { return loudest(bands) == 0.0f; }, 60.0);
}

// Each test gets a fresh MP3 of a two-second 1000 Hz sine at 44100 Hz with amplitude 0.5, built in
// a temporary folder. TearDown closes the layer even when an ASSERT ended the body early, so the
// next test can call FSOUND_Init again.
class SoundLayer : public testing::Test {
protected:
    void SetUp() override {
        mp3 = sineMp3(folder, 1000.0, 2.0, 44100, 0.5);
        // An ASSERT in SetUp keeps the test body from running on an empty buffer when the encoder
        // could not be run.
        ASSERT_FALSE(mp3.empty()) << "lame failed";
    }
    // Tests that close the layer themselves are fine here, because a second FSOUND_Close does
    // nothing.
    void TearDown() override { FSOUND_Close(); }

    // Opens the layer and switches the FFT unit on; with the unit off the spectrum stays all
    // zeros, as the stream test shows when it switches the unit off.
    void open() {
        ASSERT_TRUE(FSOUND_Init(44100, 32, 0));
        ASSERT_TRUE(FSOUND_DSP_SetActive(FSOUND_DSP_GetFFTUnit(), true));
    }

    TemporaryFolder folder;
    std::vector<uint8_t> mp3;
};

// While the layer is closed, every call answers with null, false or a zero spectrum, even when the
// bytes it gets are valid.
TEST_F(SoundLayer, EveryCallIsInertWhileClosed) {
    EXPECT_EQ(FSOUND_DSP_GetFFTUnit(), nullptr);
    EXPECT_FALSE(FSOUND_DSP_SetActive(nullptr, true));
    EXPECT_EQ(loudestValue(), 0.0f);
    EXPECT_EQ(FSOUND_Stream_Open(mp3.data(), FSOUND_LOADMEMORY, 0, static_cast<int>(mp3.size())),
              nullptr);
    std::vector<uint8_t> module = squareWaveModule();
    EXPECT_EQ(FMUSIC_LoadSongEx(module.data(), 0, static_cast<int>(module.size()),
                                FSOUND_LOADMEMORY, nullptr, 0),
              nullptr);
    // The fixture's TearDown closes a third time.
    FSOUND_Close();  // closing twice is harmless
}

// Covers a refused sample rate of 100, a refused 0 as the second argument, and a second Init while
// open refused even with a different rate. Failed inits leave no FFT unit. Close shuts down the
// SDL audio subsystem that Init started, and the layer opens again afterwards.
TEST_F(SoundLayer, InitRefusesBadSettingsAndASecondInit) {
    EXPECT_FALSE(FSOUND_Init(100, 32, 0));
    EXPECT_FALSE(FSOUND_Init(44100, 0, 0));
    EXPECT_EQ(FSOUND_DSP_GetFFTUnit(), nullptr);
    EXPECT_TRUE(FSOUND_Init(44100, 32, 0));
    EXPECT_FALSE(FSOUND_Init(22050, 32, 0));
    EXPECT_NE(FSOUND_DSP_GetFFTUnit(), nullptr);
    EXPECT_NE(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    FSOUND_Close();
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "the audio subsystem it started is shut down";
    EXPECT_TRUE(FSOUND_Init(48000, 8, 0)) << "open again after closing";
}

TEST_F(SoundLayer, StreamPlaysAndTheSpectrumFollowsTheFftUnit) {
    open();
    MpegStream* stream =
        FSOUND_Stream_Open(mp3.data(), FSOUND_LOADMEMORY, 0, static_cast<int>(mp3.size()));
    ASSERT_NE(stream, nullptr);
    // An opened stream stays silent until FSOUND_Stream_Play is called.
    EXPECT_EQ(loudestValue(), 0.0f) << "nothing plays yet";
    EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    // Playing a stream that already plays still returns 0; -1 is kept for unknown or closed
    // handles.
    EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), 0) << "playing already";
    // The analyser's bands are 44100/1024 ≈ 43.07 Hz wide, so 1000 Hz falls at 23.2 and band 23 is
    // the peak.
    EXPECT_TRUE(spectrumPeaksIn(23));

    // Switching the unit off zeros the spectrum at once, without waiting for the next mix.
    EXPECT_TRUE(FSOUND_DSP_SetActive(FSOUND_DSP_GetFFTUnit(), false));
    EXPECT_EQ(loudestValue(), 0.0f);
    EXPECT_TRUE(FSOUND_DSP_SetActive(FSOUND_DSP_GetFFTUnit(), true));
    // Switching it on again gives a reading straight away, taken from audio already played.
    EXPECT_GT(loudestValue(), 0.1f) << "the unit reads what already played";
    // The sine has amplitude 0.5 and lies between bands: at most half a
    // full-scale sine's reading.
    EXPECT_LE(loudestValue(), 0.5f * SpectrumAnalyser::fullScaleSine);
    // Amplitude 0.5 times the between-bands Hann loss (down to 0.84 in the analyser test) gives at
    // least 0.42 of a full-scale reading, above this 0.4 bound.
    EXPECT_GT(loudestValue(), 0.4f * SpectrumAnalyser::fullScaleSine);
}

TEST_F(SoundLayer, LoadsTakeBytesFromMemoryAtAnOffset) {
    open();
    // Seven 0xAA filler bytes come before the MP3, so the load succeeds only when the offset is
    // honoured.
    std::vector<uint8_t> padded(7 + mp3.size(), 0xAA);
    std::copy(mp3.begin(), mp3.end(), padded.begin() + 7);
    const int size = static_cast<int>(mp3.size());
    // Without FSOUND_LOADMEMORY the first argument would be a file name, and the layer refuses
    // those.
    EXPECT_EQ(FSOUND_Stream_Open(padded.data(), 0, 7, size), nullptr) << "file names unsupported";
    EXPECT_EQ(FSOUND_Stream_Open(padded.data(), FSOUND_LOADMEMORY, -1, size), nullptr);
    // A negative offset and a zero length are both refused.
    EXPECT_EQ(FSOUND_Stream_Open(padded.data(), FSOUND_LOADMEMORY, 7, 0), nullptr);
    EXPECT_NE(FSOUND_Stream_Open(padded.data(), FSOUND_LOADMEMORY, 7, size), nullptr);

    std::vector<uint8_t> bare = squareWaveModule();
    // The module sits after 3 zero bytes; the length passed is the total minus those 3.
    std::vector<uint8_t> module(3 + bare.size(), 0);
    std::copy(bare.begin(), bare.end(), module.begin() + 3);
    EXPECT_NE(FMUSIC_LoadSongEx(module.data(), 3, static_cast<int>(module.size()) - 3,
                                FSOUND_LOADMEMORY | FSOUND_LOOP_OFF, nullptr, 0),
              nullptr);
}

TEST_F(SoundLayer, EndedStreamFallsSilentAndPlaysAgainFromTheStart) {
    open();
    // A 0.3-second tone ends well within the silence wait, so the test reaches the replay quickly.
    std::vector<uint8_t> shortMp3 = sineMp3(folder, 1000.0, 0.3, 44100, 0.5);
    MpegStream* stream = FSOUND_Stream_Open(shortMp3.data(), FSOUND_LOADMEMORY, 0,
                                            static_cast<int>(shortMp3.size()));
    ASSERT_NE(stream, nullptr);
    ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    // ASSERT here: if the tone never showed, waiting for silence would prove nothing.
    ASSERT_TRUE(spectrumPeaksIn(23));
    EXPECT_TRUE(spectrumFallsSilent());
    // Playing a stream that has ended succeeds and starts from the beginning, so band 23 peaks
    // again.
    EXPECT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    EXPECT_TRUE(spectrumPeaksIn(23));
}

TEST_F(SoundLayer, SongStopsAndStartsAgain) {
    open();
    std::vector<uint8_t> module = squareWaveModule();
    ModuleSong* song = FMUSIC_LoadSongEx(module.data(), 0, static_cast<int>(module.size()),
                                         FSOUND_LOADMEMORY | FSOUND_LOOP_OFF, nullptr, 0);
    ASSERT_NE(song, nullptr);
    // The song still plays after its source bytes are zeroed, so loading must have taken
    // everything it needs.
    module.assign(module.size(), 0);  // the song keeps no reference to the bytes
    EXPECT_TRUE(FMUSIC_PlaySong(song));
    EXPECT_TRUE(spectrumShowsSound());
    EXPECT_TRUE(FMUSIC_StopSong(song));
    // Stopping the song must bring the spectrum down to exact zeros.
    EXPECT_TRUE(spectrumFallsSilent());
    EXPECT_TRUE(FMUSIC_PlaySong(song));
    EXPECT_TRUE(spectrumShowsSound());
}

TEST_F(SoundLayer, UnknownAndClosedHandlesAreIgnored) {
    open();
    MpegStream* stream =
        FSOUND_Stream_Open(mp3.data(), FSOUND_LOADMEMORY, 0, static_cast<int>(mp3.size()));
    ASSERT_NE(stream, nullptr);
    EXPECT_TRUE(FSOUND_Stream_Close(stream));
    // After the first close the handle is unknown, so a second close returns false and Play
    // returns -1.
    EXPECT_FALSE(FSOUND_Stream_Close(stream));
    EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, stream), -1);
    int stranger = 0;
    // The address of a local int was never returned by a load; the layer must recognise and refuse
    // handles it did not hand out.
    EXPECT_FALSE(FMUSIC_PlaySong(reinterpret_cast<ModuleSong*>(&stranger)));
    EXPECT_FALSE(FMUSIC_StopSong(reinterpret_cast<ModuleSong*>(&stranger)));
    EXPECT_FALSE(FMUSIC_PlaySong(nullptr));
    EXPECT_FALSE(FSOUND_DSP_SetActive(reinterpret_cast<SpectrumAnalyser*>(&stranger), true));
    EXPECT_EQ(FSOUND_Stream_Play(FSOUND_FREE, nullptr), -1);
}

TEST_F(SoundLayer, ClosingStreamsWhilePlayingIsSafe) {
    open();
    // Forty rounds with sleeps of 0 to 6 ms (round % 7) put each close at a different point
    // against the audio callback, with a spectrum read while the stream plays.
    for (int round = 0; round < 40; ++round) {
        MpegStream* stream =
            FSOUND_Stream_Open(mp3.data(), FSOUND_LOADMEMORY, 0, static_cast<int>(mp3.size()));
        ASSERT_NE(stream, nullptr);
        ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 7));
        FSOUND_DSP_GetSpectrum();
        ASSERT_TRUE(FSOUND_Stream_Close(stream));
    }
    // Once every stream is closed, nothing is left playing, so the spectrum falls to zero.
    EXPECT_TRUE(spectrumFallsSilent());
}

TEST_F(SoundLayer, CloseFreesWhatStillPlays) {
    // Leaks would show in the sanitizer run.
    open();
    std::vector<uint8_t> module = squareWaveModule();
    // Three songs and three streams are loaded and played, and their handles are thrown away, so
    // only FSOUND_Close can free them.
    for (int i = 0; i < 3; ++i) {
        FMUSIC_PlaySong(FMUSIC_LoadSongEx(module.data(), 0, static_cast<int>(module.size()),
                                          FSOUND_LOADMEMORY, nullptr, 0));
        FSOUND_Stream_Play(FSOUND_FREE, FSOUND_Stream_Open(mp3.data(), FSOUND_LOADMEMORY, 0,
                                                           static_cast<int>(mp3.size())));
    }
    // 100 ms lets mixing start before the close.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    FSOUND_Close();
    // After closing, the FFT unit is gone and the spectrum reads zero again.
    EXPECT_EQ(FSOUND_DSP_GetFFTUnit(), nullptr);
    EXPECT_EQ(loudestValue(), 0.0f);
}

}  // namespace
