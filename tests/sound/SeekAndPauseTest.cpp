// Pause and seek, offline so that every sample can be checked: after any jump
// or pause the samples mixed are exactly those of the whole file played
// through from its beginning, at the place the jump names.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "SoundFixtures.h"
#include "resources/FileData.h"
#include "sound/Music.h"
#include "sound/SoundLayer.h"
#include "sound/SoundSystem.h"

namespace {

constexpr int rate = 44100;

class SeekAndPause : public testing::Test {
protected:
    void SetUp() override {
        // Four seconds of a sweep: no stretch of it repeats another.
        mp3 = mp3FromWav(folder, sweepWav(200, 6000, 4.0, rate, 0.5));
        ASSERT_FALSE(mp3.empty()) << "lame failed";
        whole = playThrough(mp3, false, 5);
    }
    void TearDown() override { FSOUND_Close(); }

    // The first `seconds` of the file mixed offline from its beginning
    // without a jump (silence after its end).
    static std::vector<int16_t> playThrough(const std::vector<uint8_t>& bytes, bool song,
                                            double seconds) {
        EXPECT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_NONREALTIME));
        EXPECT_TRUE(FSOUND_Init(rate, 32, 0));
        const int length = static_cast<int>(bytes.size());
        if (song)
            EXPECT_TRUE(FMUSIC_PlaySong(FMUSIC_LoadSongEx(
                bytes.data(), 0, length, FSOUND_LOADMEMORY | FSOUND_LOOP_OFF, nullptr, 0)));
        else
            EXPECT_GE(
                FSOUND_Stream_Play(FSOUND_FREE,
                                   FSOUND_Stream_Open(bytes.data(), FSOUND_LOADMEMORY, 0, length)),
                0);
        std::vector<int16_t> all = render(static_cast<int>(seconds * rate));
        FSOUND_Close();
        return all;
    }

    // `frames` frames of `samples` from frame `from`, silence past its end.
    static std::vector<int16_t> slice(const std::vector<int16_t>& samples, int64_t from,
                                      int frames) {
        std::vector<int16_t> out(2 * static_cast<size_t>(frames), 0);
        for (size_t i = 0; i < out.size(); ++i) {
            const size_t at = 2 * static_cast<size_t>(from) + i;
            if (at < samples.size()) out[i] = samples[at];
        }
        return out;
    }

    static std::vector<int16_t> render(int frames) {
        std::vector<int16_t> out(2 * static_cast<size_t>(frames));
        EXPECT_TRUE(FSOUND_Render(out.data(), frames));
        return out;
    }

    MpegStream* openStream() {
        EXPECT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_NONREALTIME));
        EXPECT_TRUE(FSOUND_Init(rate, 32, 0));
        return FSOUND_Stream_Open(mp3.data(), FSOUND_LOADMEMORY, 0, static_cast<int>(mp3.size()));
    }

    TemporaryFolder folder;
    std::vector<uint8_t> mp3;
    std::vector<int16_t> whole;
};

TEST_F(SeekAndPause, StreamJumpsLandOnTheSamplesOfPlayingThrough) {
    MpegStream* stream = openStream();
    ASSERT_NE(stream, nullptr);
    ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    render(5000);
    // Forwards and backwards, on and beside the decoder's 1152-frame
    // boundaries, from a stream that has played and from one just moved.
    const unsigned targets[] = {44100 + 17, 5,   1152 * 3,        1152 * 3 - 1,
                                0,          1,   2 * 44100 + 333, 1152 * 40 + 600,
                                3 * 44100,  700, 4 * 44100 - 1000};
    for (unsigned target : targets) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(FSOUND_Stream_SetPosition(stream, target));
        EXPECT_EQ(FSOUND_Stream_GetPosition(stream), target);
        EXPECT_EQ(render(3000), slice(whole, target, 3000));
        if (target + 3000 < 4 * rate) {
            EXPECT_EQ(FSOUND_Stream_GetPosition(stream), target + 3000);
        }
    }
    // Milliseconds round to the nearest frame.
    ASSERT_TRUE(FSOUND_Stream_SetTime(stream, 1501));
    EXPECT_EQ(FSOUND_Stream_GetPosition(stream), 66194u);
    EXPECT_EQ(render(100), slice(whole, 66194, 100));
    EXPECT_FALSE(FSOUND_Stream_SetTime(stream, -1));
    EXPECT_FALSE(FSOUND_Stream_SetPosition(nullptr, 0));
}

TEST_F(SeekAndPause, AStreamThatPlayedToItsEndPlaysOnFromAJumpBack) {
    MpegStream* stream = openStream();
    const int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
    ASSERT_GE(channel, 0);
    EXPECT_EQ(FSOUND_Stream_GetChannel(stream), channel);
    ASSERT_TRUE(FSOUND_Stream_SetPosition(stream, 10 * rate));
    EXPECT_EQ(render(2000), std::vector<int16_t>(4000, 0));
    EXPECT_EQ(FSOUND_Stream_GetChannel(stream), -1) << "ended, so off its channel";
    ASSERT_TRUE(FSOUND_Stream_SetPosition(stream, rate));
    EXPECT_GE(FSOUND_Stream_GetChannel(stream), 0);
    EXPECT_EQ(render(1000), slice(whole, rate, 1000));

    // Played again without a jump, an ended stream starts over; one that was
    // never played is moved but not started.
    render(4 * rate);
    ASSERT_GE(FSOUND_Stream_Play(FSOUND_FREE, stream), 0);
    EXPECT_EQ(render(1000), slice(whole, 0, 1000));
    MpegStream* idle =
        FSOUND_Stream_Open(mp3.data(), FSOUND_LOADMEMORY, 0, static_cast<int>(mp3.size()));
    ASSERT_TRUE(FSOUND_Stream_SetPosition(idle, 5000));
    EXPECT_EQ(FSOUND_Stream_GetChannel(idle), -1);
    EXPECT_EQ(FSOUND_Stream_GetChannel(nullptr), -1);
}

TEST_F(SeekAndPause, PausedStreamIsSilentAndResumesWhereItStopped) {
    MpegStream* stream = openStream();
    const int channel = FSOUND_Stream_Play(FSOUND_FREE, stream);
    ASSERT_GE(channel, 0);
    ASSERT_TRUE(FSOUND_DSP_SetActive(FSOUND_DSP_GetFFTUnit(), true));
    EXPECT_EQ(render(10000), slice(whole, 0, 10000));

    ASSERT_TRUE(FSOUND_SetPaused(channel, true));
    EXPECT_TRUE(FSOUND_GetPaused(channel));
    EXPECT_EQ(render(5000), std::vector<int16_t>(10000, 0));
    EXPECT_EQ(FSOUND_Stream_GetPosition(stream), 10000u);
    const float* bands = FSOUND_DSP_GetSpectrum();
    EXPECT_EQ(*std::max_element(bands, bands + 512), 0.0f) << "the spectrum reads the silence";

    // A jump while paused moves the place it resumes from.
    ASSERT_TRUE(FSOUND_Stream_SetPosition(stream, 20000));
    render(100);
    EXPECT_EQ(FSOUND_Stream_GetPosition(stream), 20000u);
    ASSERT_TRUE(FSOUND_SetPaused(channel, false));
    EXPECT_EQ(render(5000), slice(whole, 20000, 5000));

    EXPECT_FALSE(FSOUND_SetPaused(32, true)) << "no such channel";
    EXPECT_FALSE(FSOUND_SetPaused(-1, true));
    FSOUND_Close();
    EXPECT_FALSE(FSOUND_SetPaused(channel, true)) << "closed";
}

TEST_F(SeekAndPause, SongJumpsAndPausesLikeAStream) {
    const std::vector<uint8_t> module = squareWaveModule();
    const std::vector<int16_t> wholeSong = playThrough(module, true, 9);
    ASSERT_TRUE(FSOUND_SetOutput(FSOUND_OUTPUT_NONREALTIME));
    ASSERT_TRUE(FSOUND_Init(rate, 32, 0));
    ModuleSong* song = FMUSIC_LoadSongEx(module.data(), 0, static_cast<int>(module.size()),
                                         FSOUND_LOADMEMORY | FSOUND_LOOP_OFF, nullptr, 0);
    ASSERT_NE(song, nullptr);
    EXPECT_FALSE(FMUSIC_SetPaused(song, true)) << "a song that does not play";
    ASSERT_TRUE(FMUSIC_PlaySong(song));
    render(3000);
    for (unsigned target : {5u * rate + 11, 100u, 2u * rate}) {
        SCOPED_TRACE(target);
        ASSERT_TRUE(FMUSIC_SetPosition(song, target));
        EXPECT_EQ(render(2000), slice(wholeSong, target, 2000));
    }
    ASSERT_TRUE(FMUSIC_SetPaused(song, true));
    EXPECT_TRUE(FMUSIC_GetPaused(song));
    EXPECT_EQ(render(500), std::vector<int16_t>(1000, 0));
    ASSERT_TRUE(FMUSIC_SetPaused(song, false));
    EXPECT_EQ(render(2000), slice(wholeSong, 2 * rate + 2000, 2000));
}

TEST_F(SeekAndPause, MusicJumpsAndPausesThroughTheSoundSystem) {
    std::unique_ptr<SoundSystem> system(createOfflineSoundSystem(rate, true));
    setCurrentSoundSystem(system.get());
    FileData file("sweep.mp3", mp3.data(), static_cast<uint32_t>(mp3.size()));
    std::unique_ptr<Music> music(system->load(&file));
    ASSERT_NE(music, nullptr);
    music->play();
    std::vector<int16_t> block(2 * 4000);

    // Seconds go to the nearest sample frame, as a stepped run's mix target.
    music->setTime(1.25);
    system->render(block.data(), 4000);
    EXPECT_EQ(block, slice(whole, 55125, 4000));
    music->setTime(0.5 / rate);  // half a frame rounds up
    system->render(block.data(), 4000);
    EXPECT_EQ(block, slice(whole, 1, 4000));

    music->setPaused(true);
    system->render(block.data(), 4000);
    EXPECT_EQ(block, std::vector<int16_t>(8000, 0));
    music->setPaused(false);
    system->render(block.data(), 4000);
    EXPECT_EQ(block, slice(whole, 4001, 4000));

    // Past the end it ends; moved back it plays on from there.
    music->setTime(60);
    system->render(block.data(), 4000);
    music->setTime(2);
    system->render(block.data(), 4000);
    EXPECT_EQ(block, slice(whole, 2 * rate, 4000));

    setCurrentSoundSystem(nullptr);
    music->setTime(0);  // no current system: nothing happens
    system->stop(music.get());
    system.reset();
}

}  // namespace
