// Where a listener is in a source, from what the mixer hands a device: a fake
// device asks for blocks at scripted times (on time, late, not at all for a
// while), and the heard position is checked against where the device's
// output must be then.
#include "sound/Mixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int rate = 44100;
constexpr int block = 1024;
constexpr double blockSeconds = static_cast<double>(block) / rate;

// Silence without end, counting its frames.
class EndlessSource : public AudioSource {
public:
    int render(float* out, int frames) override {
        for (int i = 0; i < 2 * frames; ++i) out[i] = 0.0f;
        at += frames;
        return frames;
    }
    bool finished() const override { return false; }
    void rewind() override { at = 0; }
    void seek(int64_t frame) override { at = frame; }
    int64_t position() const override { return at; }

private:
    int64_t at = 0;
};

// A mixer behind a device whose clock the test sets.
struct FakeDevice {
    FakeDevice() : mixer(4, false), out(2 * block) {
        mixer.playOnDevice(rate, block, [this] { return now; });
    }
    // The device asks for the next block at `seconds`.
    void handOff(double seconds) {
        now = seconds;
        mixer.mix(out.data(), block);
    }
    // Where the listener is in `source` at `seconds`, in frames; -1 for nothing heard.
    double heardAt(const AudioSource& source, double seconds) {
        now = seconds;
        double heard = 0;
        return mixer.heardSeconds(&source, heard) ? heard * rate : -1;
    }

    Mixer mixer;
    std::vector<int16_t> out;
    double now = 0;
};

TEST(PlaybackSchedule, TheHeardPositionFollowsTheDeviceThroughLateHandOffsAndAStarvation) {
    FakeDevice device;
    EndlessSource music;
    ASSERT_EQ(device.mixer.start(&music, -1), 0);

    // Blocks asked for on time from 0 s, the fourth half a block late (the
    // block before it still plays, so nothing changes), then none for half
    // a second after the eleventh.
    const double T = blockSeconds;
    for (int k = 0; k <= 10; ++k) device.handOff(k == 3 ? 3.5 * T : k * T);
    const double resumed = 10 * T + 0.5;
    for (int k = 0; k < 4; ++k) device.handOff(resumed + k * T);

    struct Case {
        double at;
        double frame;
        const char* what;
    };
    const Case cases[] = {
        {0.0, 0, "handed over, waiting one block of latency to play"},
        {0.5 * T, 0, "still waiting"},
        {1.5 * T, 512, "half of the first block played"},
        {3.6 * T, 2.6 * block, "the late hand-off changed nothing"},
        {11.5 * T, 10.5 * block, "the eleventh block playing"},
        {12 * T, 11 * block, "everything handed played"},
        {10 * T + 0.3, 11 * block, "starved: the last frame handed"},
        {resumed, 11 * block, "the next block arrives and plays at once"},
        {resumed + 0.5 * T, 11.5 * block, "and plays on"},
        {resumed + 3.5 * T, 14.5 * block, "its followers after it"},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(device.heardAt(music, c.at), c.frame, 1e-6) << c.what << " at " << c.at;
}

TEST(PlaybackSchedule, AMovedSourceIsHeardAtItsNewPlaceOnceThatPlays) {
    FakeDevice device;
    EndlessSource music;
    ASSERT_EQ(device.mixer.start(&music, -1), 0);
    const double T = blockSeconds;
    for (int k = 0; k < 5; ++k) device.handOff(k * T);  // the fifth plays from 5T to 6T

    device.now = 4.5 * T;
    device.mixer.seek(&music, 100000);
    EXPECT_NEAR(device.heardAt(music, 4.5 * T), 100000, 1e-6)
        << "what was handed before the move is not where it plays";
    device.handOff(5 * T);  // plays from 6T, after the blocks handed before the move
    EXPECT_NEAR(device.heardAt(music, 5.5 * T), 100000, 1e-6) << "waiting for the new place";
    EXPECT_NEAR(device.heardAt(music, 6.25 * T), 100000 + 0.25 * block, 1e-6);
}

TEST(PlaybackSchedule, NothingIsHeardOfAPausedOrStoppedSourceOrWithoutADevice) {
    FakeDevice device;
    EndlessSource music;
    const int channel = device.mixer.start(&music, -1);
    for (int k = 0; k < 3; ++k) device.handOff(k * blockSeconds);
    EXPECT_GT(device.heardAt(music, 2 * blockSeconds), 0);

    device.mixer.setPaused(channel, true);
    EXPECT_EQ(device.heardAt(music, 2 * blockSeconds), -1) << "paused";
    device.mixer.setPaused(channel, false);
    device.mixer.stop(&music);
    EXPECT_EQ(device.heardAt(music, 2 * blockSeconds), -1) << "stopped";

    Mixer offline(4, false);
    ASSERT_GE(offline.start(&music, -1), 0);
    std::vector<int16_t> out(2 * block);
    offline.mix(out.data(), block);
    double seconds = 0;
    EXPECT_FALSE(offline.heardSeconds(&music, seconds)) << "no device";
}

// Paused for a while and resumed: the blocks handed during the pause hold
// nothing of the source, so it is heard again only once its next block plays.
TEST(PlaybackSchedule, AResumedSourceWaitsForItsNextBlockToPlay) {
    FakeDevice device;
    EndlessSource music;
    const int channel = device.mixer.start(&music, -1);
    const double T = blockSeconds;
    for (int k = 0; k < 3; ++k) device.handOff(k * T);
    device.mixer.setPaused(channel, true);
    for (int k = 3; k < 20; ++k) device.handOff(k * T);
    device.mixer.setPaused(channel, false);
    EXPECT_NEAR(device.heardAt(music, 19.5 * T), 3 * block, 1e-6) << "where it was paused";
    device.handOff(20 * T);  // plays from 21T
    EXPECT_NEAR(device.heardAt(music, 20.5 * T), 3 * block, 1e-6);
    EXPECT_NEAR(device.heardAt(music, 21.5 * T), 3.5 * block, 1e-6);
}

}  // namespace
