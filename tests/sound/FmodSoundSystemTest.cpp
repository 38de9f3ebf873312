// The sound system as the demo uses it: music loaded from a FileData, played
// through Music handles, and the sampled spectrum.
#include "sound/FmodSoundSystem.h"
#include "sound/Music.h"
#include "sound/SoundLayer.h"

#include "resources/FileData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "SoundFixtures.h"

namespace {

using Clock = std::chrono::steady_clock;

FileData* fileData(const std::string& name, const std::vector<uint8_t>& bytes) {
    return new FileData(name, bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// Polls getSpectrum(out, 512) until `band` is the loudest, for up to `seconds`;
// leaves the last spectrum in `bands`.
bool peaksIn(SoundSystem& system, int band, double seconds, std::vector<float>& bands) {
    bands.assign(512, 0.0f);
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    do {
        system.getSpectrum(bands.data(), 512);
        if (bands[static_cast<size_t>(band)] > 0.1f && loudestBand(bands.data(), 512) == band)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (Clock::now() < end);
    return false;
}

float loudest(SoundSystem& system) {
    std::vector<float> bands(512);
    system.getSpectrum(bands.data(), 512);
    return *std::max_element(bands.begin(), bands.end());
}

// Polls the spectrum until it shows sound (or silence), for up to a second,
// so a slow audio thread on a busy machine only makes the test slower.
bool becomes(SoundSystem& system, bool audible) {
    const auto end = Clock::now() + std::chrono::seconds(1);
    do {
        if ((loudest(system) > 0.01f) == audible) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    } while (Clock::now() < end);
    return false;
}
bool becomesAudible(SoundSystem& system) { return becomes(system, true); }
bool becomesSilent(SoundSystem& system) { return becomes(system, false); }

// Silent now and for the next 200 ms.
bool staysSilent(SoundSystem& system) {
    for (int i = 0; i < 10; ++i) {
        if (loudest(system) > 0.0f) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return loudest(system) == 0.0f;
}

class FmodSoundSystemTest : public testing::Test {
protected:
    void SetUp() override {
        // Quiet enough that the capped spectrum still has one loudest band: a
        // full-scale sine would fill its band and both neighbours up to 1.0.
        mp3 = sineMp3(folder, 1000.0, 2.0, 44100, 0.03);
        ASSERT_FALSE(mp3.empty()) << "lame failed";
    }
    void TearDown() override { setCurrentSoundSystem(nullptr); }

    TemporaryFolder folder;
    std::vector<uint8_t> mp3;
};

TEST_F(FmodSoundSystemTest, Mp3PlaysFromMemoryAsAStreamAfterItsFileDataIsGone) {
    // The module loader turns the MP3 down; the stream takes it.
    ASSERT_TRUE(FSOUND_Init(44100, 32, 0));
    EXPECT_EQ(FMUSIC_LoadSongEx(mp3.data(), 0, static_cast<int>(mp3.size()),
                                FSOUND_LOADMEMORY | FSOUND_LOOP_OFF, nullptr, 0),
              nullptr);
    FSOUND_Close();

    FmodSoundSystem system(44100, true);
    setCurrentSoundSystem(&system);
    FileData* file = fileData("tulvo3.mp3", mp3);
    Music* music = system.load(file);
    delete file;  // the demo deletes it at once; the stream has its own copy
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(loudest(system), 0.0f) << "nothing plays before play";

    music->play();
    std::vector<float> bands;
    EXPECT_TRUE(peaksIn(system, 23, 0.5, bands));
    EXPECT_GT(bands[23], 0.5f);
    EXPECT_LE(bands[23], 1.0f);
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(peaksIn(system, 23, 0.1, bands)) << "keeps playing, pass " << i;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    music->stop();
    delete music;
}

TEST_F(FmodSoundSystemTest, ModulePlaysAsASongThatStopsAndStartsAgain) {
    FmodSoundSystem system(44100, true);
    setCurrentSoundSystem(&system);
    FileData* file = fileData("square.mod", squareWaveModule());
    Music* music = system.load(file);
    delete file;
    ASSERT_NE(music, nullptr);
    music->play();
    EXPECT_TRUE(becomesAudible(system));
    music->stop();
    EXPECT_TRUE(becomesSilent(system));
    // Unlike a stream, a stopped song stays loaded.
    music->play();
    EXPECT_TRUE(becomesAudible(system));
    delete music;
}

TEST_F(FmodSoundSystemTest, StoppedStreamIsGoneAndASecondStopDoesNothing) {
    FmodSoundSystem system(44100, true);
    FileData* file = fileData("tulvo3.mp3", mp3);
    Music* music = system.load(file);
    delete file;
    ASSERT_NE(music, nullptr);
    system.play(music);
    EXPECT_TRUE(becomesAudible(system));
    system.stop(music);
    system.stop(music);  // would close the stream and free its copy twice
    EXPECT_TRUE(becomesSilent(system));
    system.play(music);  // the entry no longer has a stream
    EXPECT_TRUE(staysSilent(system));
    delete music;
}

TEST_F(FmodSoundSystemTest, LoadRefusesWhatIsNeitherModuleNorStream) {
    FmodSoundSystem system(44100, true);
    std::string text;
    while (text.size() < 20000) text += "no music in here, only words. ";
    const std::vector<std::vector<uint8_t>> inputs = {
        std::vector<uint8_t>(text.begin(), text.end()),
        std::vector<uint8_t>(4096, 0),
        std::vector<uint8_t>{0xFF},
    };
    for (const std::vector<uint8_t>& bytes : inputs) {
        FileData* file = fileData("garbage.bin", bytes);
        // Both decoders stay quiet: the caller decides what to tell the user.
        testing::internal::CaptureStderr();
        EXPECT_EQ(system.load(file), nullptr) << bytes.size() << " bytes";
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << bytes.size() << " bytes";
        delete file;
    }
    FileData empty("empty.mp3", nullptr, 0);
    EXPECT_EQ(system.load(&empty), nullptr);
    EXPECT_EQ(system.load(nullptr), nullptr);
}

TEST_F(FmodSoundSystemTest, ForeignHandlesDoNothing) {
    // A Music from an earlier sound system, and one nobody loaded.
    Music* earlier = nullptr;
    {
        FmodSoundSystem first(44100, true);
        FileData* file = fileData("tulvo3.mp3", mp3);
        earlier = first.load(file);
        delete file;
        ASSERT_NE(earlier, nullptr);
    }
    Music stranger;
    FmodSoundSystem system(44100, true);
    FileData* file = fileData("tulvo3.mp3", mp3);
    Music* own = system.load(file);
    delete file;
    ASSERT_NE(own, nullptr);
    for (Music* foreign : {earlier, &stranger, static_cast<Music*>(nullptr)}) {
        system.play(foreign);
        system.stop(foreign);
    }
    EXPECT_TRUE(staysSilent(system));
    // The system's own music is undisturbed.
    system.play(own);
    EXPECT_TRUE(becomesAudible(system));
    system.stop(own);
    delete own;
    delete earlier;
}

TEST_F(FmodSoundSystemTest, MusicPlaysThroughTheCurrentSoundSystemOnly) {
    FmodSoundSystem system(44100, true);
    FileData* file = fileData("tulvo3.mp3", mp3);
    Music* music = system.load(file);
    delete file;
    ASSERT_NE(music, nullptr);
    ASSERT_EQ(currentSoundSystem(), nullptr);
    music->play();  // no current system: nothing happens
    EXPECT_TRUE(staysSilent(system));
    setCurrentSoundSystem(&system);
    EXPECT_EQ(currentSoundSystem(), &system);
    music->play();
    EXPECT_TRUE(becomesAudible(system));
    music->stop();
    EXPECT_TRUE(becomesSilent(system));
    delete music;
}

TEST_F(FmodSoundSystemTest, SpectrumIsZeroWhileDisabled) {
    FmodSoundSystem system(44100, false);
    FileData* file = fileData("tulvo3.mp3", mp3);
    Music* music = system.load(file);
    delete file;
    system.play(music);
    EXPECT_TRUE(staysSilent(system));
    system.setSpectrumEnabled(true);
    std::vector<float> bands;
    EXPECT_TRUE(peaksIn(system, 23, 0.5, bands));
    system.setSpectrumEnabled(false);
    EXPECT_TRUE(staysSilent(system));
    system.stop(music);
    delete music;
}

TEST_F(FmodSoundSystemTest, FallsBackToASilentDeviceAndStillPlays) {
    // A driver that does not exist: opening the device fails.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    testing::internal::CaptureStderr();
    FmodSoundSystem system(44100, true);
    const std::string messages = testing::internal::GetCapturedStderr();
    EXPECT_EQ(messages, "sound: no audio device, playing silently\n");
    EXPECT_STREQ(std::getenv("SDL_AUDIODRIVER"), "no-such-driver") << "the caller's choice stays";
    setenv("SDL_AUDIODRIVER", "dummy", 1);

    FileData* file = fileData("tulvo3.mp3", mp3);
    Music* music = system.load(file);
    delete file;
    ASSERT_NE(music, nullptr);
    system.play(music);
    std::vector<float> bands;
    EXPECT_TRUE(peaksIn(system, 23, 0.5, bands));
    system.stop(music);
    delete music;
}

// Sampling and clamping over a spectrum the test chooses.
class FixedSpectrumSoundSystem : public FmodSoundSystem {
public:
    FixedSpectrumSoundSystem() : FmodSoundSystem(44100, true) {
        for (int i = 0; i < 512; ++i) bands[i] = 0.001f * static_cast<float>(i);
        bands[8] = 1.5f;     // above 1: clamped
        bands[16] = -0.25f;  // below 0: kept
        bands[511] = 7.0f;
    }
    float bands[512];

protected:
    const float* readSpectrum() override { return bands; }
};

TEST(SpectrumSampling, SixtyFourValuesReadEveryEighthBand) {
    FixedSpectrumSoundSystem system;
    std::vector<float> out(65, 42.0f);
    system.getSpectrum(out.data(), 64);
    for (int i = 0; i < 64; ++i) {
        const float expected = i == 1 ? 1.0f : i == 2 ? -0.25f : 0.001f * static_cast<float>(8 * i);
        EXPECT_FLOAT_EQ(out[static_cast<size_t>(i)], expected)
            << "value " << i << ", band " << 8 * i;
    }
    EXPECT_EQ(out[64], 42.0f) << "writes count values only";
}

TEST(SpectrumSampling, OtherCountsSampleEvenlyAndClamp) {
    FixedSpectrumSoundSystem system;
    struct Case {
        int count;
        std::vector<int> bands;
    };
    const Case cases[] = {
        {512, {0, 1, 2, 8, 16, 300, 511}},  // value i is band i
        {1, {0}},
        {3, {0, 170, 341}},       // step 170.67, truncated
        {2048, {0, 0, 0, 0, 1}},  // more values than bands: repeats
    };
    for (const Case& c : cases) {
        std::vector<float> out(static_cast<size_t>(c.count));
        system.getSpectrum(out.data(), c.count);
        for (size_t i = 0; i < c.bands.size(); ++i) {
            const int band = c.bands[i];
            const size_t at = c.count == 512 ? static_cast<size_t>(band) : i;
            const float expected = std::min(system.bands[band], 1.0f);
            EXPECT_FLOAT_EQ(out[at], expected) << "count " << c.count << ", band " << band;
        }
        EXPECT_LE(*std::max_element(out.begin(), out.end()), 1.0f) << "count " << c.count;
    }
    std::vector<float> many(2048);
    system.getSpectrum(many.data(), 2048);
    EXPECT_EQ(many.back(), 1.0f) << "the last value comes from the last band";
    system.getSpectrum(nullptr, 0);  // nothing asked, nothing written
}

}  // namespace
