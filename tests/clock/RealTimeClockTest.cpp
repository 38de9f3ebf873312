// The real-time clock against a fake audio device: the device asks the real
// mixer for blocks at scripted times (a little late at random, within its
// buffer, as a busy machine's audio thread does), and the clock is read once
// a frame on a scripted wall clock. The picture's time must stay within two
// frames of the music the listener hears, and come back within a second when
// the device starves, runs fast or a frame stalls.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "clock/RealTimeClock.h"
#include "sound/Mixer.h"
#include "sound/Music.h"
#include "sound/SoundSystem.h"

namespace {

constexpr int rate = ShowClock::mixRate;
constexpr int block = 1024;
constexpr double blockSeconds = static_cast<double>(block) / rate;
constexpr double frame = 1.0 / 60;

class EndlessSource : public AudioSource {
public:
    int render(float* out, int frames) override {
        for (int i = 0; i < 2 * frames; ++i) out[i] = 0.0f;
        at += frames;
        return frames;
    }
    bool finished() const override { return false; }
    void rewind() override { at = 0; }
    void seek(int64_t to) override { at = to; }
    int64_t position() const override { return at; }

private:
    int64_t at = 0;
};

// A sound system with one piece of music on a mixer behind a fake device.
class FakeDeviceSystem : public SoundSystem {
public:
    explicit FakeDeviceSystem(const double& now) : mixer(4, false), out(2 * block) {
        mixer.playOnDevice(rate, block, [&now] { return now; });
        mixer.start(&source, -1);
    }
    void setSpectrumEnabled(bool) override {}
    void getSpectrum(float* values, int count) override {
        for (int i = 0; i < count; ++i) values[i] = 0;
    }
    Music* load(FileData*) override { return nullptr; }
    void play(Music*) override {}
    void stop(Music*) override {}
    void setVolume(float volume) override { audible = volume > 0; }
    void setTime(Music*, double seconds) override {
        mixer.seek(&source, std::llround(seconds * rate));
    }
    bool heardTime(Music*, double& seconds) override {
        return audible && mixer.heardSeconds(&source, seconds);
    }
    void handOff() { mixer.mix(out.data(), block); }

    Mixer mixer;
    EndlessSource source;
    std::vector<int16_t> out;
    bool audible = true;
};

struct Trouble {
    const char* what;
    double deviceSpeed;  // blocks asked for per block played
    double starveFor;    // seconds without a hand-off, from 3 s
    double stallFor;     // seconds one frame takes, at 3 s
};

TEST(RealTimeClock, ThePictureStaysWithTheMusicHeardAndFindsItAgainWithinASecond) {
    const Trouble troubles[] = {
        {"a device starved for half a second", 1.0, 0.5, 0},
        {"a device starved for a second", 1.0, 1.0, 0},
        {"a device playing 1 % fast", 1.01, 0, 0},
        {"a device playing 1 % slow", 0.99, 0, 0},
        {"a frame stalled for half a second", 1.0, 0, 0.5},
    };
    for (const Trouble& trouble : troubles) {
        SCOPED_TRACE(trouble.what);
        std::srand(7);
        double wall = 0;
        FakeDeviceSystem system(wall);
        Music music;
        RealTimeClock clock([&wall] { return wall; });
        clock.start(&system, 0);
        clock.jump(&music, 0, 60);

        const double trouble0 = 3.0;
        double nextHandOff = 0;
        double shown = 0;
        double worstAfter = 0;   // the largest error once a second has passed since the trouble
        double worstBefore = 0;  // and before it, once started
        double unevenBefore = 0;
        bool stalled = false;
        while (wall < 8.0) {
            // The device asks for every block due by now, each a little late.
            for (;;) {
                double due = nextHandOff;
                if (trouble.starveFor > 0 && due >= trouble0 && due < trouble0 + trouble.starveFor)
                    due = trouble0 + trouble.starveFor;
                const double late = 0.8 * blockSeconds * (std::rand() % 100) / 100.0;
                if (due + late > wall) break;
                const double saved = wall;
                wall = due + late;
                system.handOff();
                wall = saved;
                nextHandOff = due + blockSeconds / trouble.deviceSpeed;
            }
            const double time = clock.nextFrame(&music, false);
            ASSERT_GE(time, shown) << "the picture ran backwards at " << wall;
            double heard = 0;
            ASSERT_TRUE(system.heardTime(&music, heard));
            const double error = std::fabs(time - heard);
            if (wall > trouble0 + 1.0)
                worstAfter = std::max(worstAfter, error);
            else if (wall > 0.5 && wall < trouble0) {
                worstBefore = std::max(worstBefore, error);
                unevenBefore = std::max(unevenBefore, std::fabs(time - shown - frame));
            }
            shown = time;
            const bool stall = trouble.stallFor > 0 && !stalled && wall >= trouble0;
            stalled = stalled || stall;
            wall += stall ? trouble.stallFor : frame;
        }
        EXPECT_LE(worstBefore, 2 * frame);
        EXPECT_LE(worstAfter, 2 * frame);
        if (trouble.deviceSpeed == 1.0) {
            EXPECT_LT(unevenBefore, 0.1 * frame) << "even frames";
        }
    }
}

// Heard nothing (here: the volume at 0), the wall clock moves the time; a
// jump goes on from the moment jumped to, whatever it took; paused, the time
// stands and goes on from where it stood.
TEST(RealTimeClock, WithoutMusicHeardTheWallClockMovesTheTimeFromEachJump) {
    double wall = 100;
    FakeDeviceSystem system(wall);
    system.setVolume(0);
    Music music;
    RealTimeClock clock([&wall] { return wall; });
    clock.start(&system, 0);
    clock.jump(&music, 4890, 60);  // 81.5 s
    wall += 0.25;
    EXPECT_DOUBLE_EQ(clock.nextFrame(&music, false), 81.75);
    EXPECT_FALSE(clock.followedMusic());

    wall += 0.4;  // a jump that takes 0.4 s
    clock.jump(&music, 4920, 60);
    wall += frame;
    EXPECT_DOUBLE_EQ(clock.nextFrame(&music, false), 82.0 + frame) << "the jump cost no time";

    wall += 1.0;
    EXPECT_DOUBLE_EQ(clock.nextFrame(&music, true), 82.0 + frame) << "paused";
    wall += frame;
    EXPECT_DOUBLE_EQ(clock.nextFrame(&music, false), 82.0 + 2 * frame);
    EXPECT_DOUBLE_EQ(clock.nextFrame(nullptr, false), 82.0 + 2 * frame) << "no music";
}

}  // namespace
