// The stepped clock: the first frame measures no time, every later one moves
// on by one whole frame; the time and the music mixed up to it are counted in
// whole frames, so neither drifts from the frame count, and paused frames move
// neither.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "clock/SteppedClock.h"
#include "sound/SoundSystem.h"

namespace {

// The mix position, in stereo frames, of a stepped run at `seconds`.
int64_t mixFrames(double seconds) { return std::llround(seconds * ShowClock::mixRate); }

TEST(SteppedClock, StepsAndMixesInWholeFramesFromTheStart) {
    // 44100 / 144 = 306.25 frames of music a step: the blocks must vary.
    const int fps = 144;
    const double start = 30.5;
    std::vector<int> delivered;  // music frames handed on, per call of nextFrame
    int64_t pending = 0;
    SteppedClock clock(fps, [&](const int16_t*, int frames) { pending += frames; });
    std::unique_ptr<SoundSystem> system(clock.createSoundSystem());
    clock.start(system.get(), start);
    EXPECT_EQ(pending, 0) << "the music up to the start is mixed unheard";

    auto frame = [&](bool paused) {
        const double time = clock.nextFrame(nullptr, paused);
        delivered.push_back(static_cast<int>(pending));
        pending = 0;
        return time;
    };
    EXPECT_EQ(frame(false), start) << "the first frame measures no time";
    EXPECT_EQ(delivered.back(), 0);

    int64_t steps = 0;
    int64_t heard = 0;
    for (int i = 0; i < 1000; ++i) {
        const bool paused = i >= 400 && i < 450;
        const double time = frame(paused);
        if (!paused) ++steps;
        ASSERT_EQ(time, start + static_cast<double>(steps) / fps) << "frame " << i;
        heard += delivered.back();
        // Always exactly the music up to the frame's time, never a frame off.
        ASSERT_EQ(heard, mixFrames(start + static_cast<double>(steps) / fps) - mixFrames(start))
            << "frame " << i;
        const int got = delivered.back();
        if (paused) {
            EXPECT_EQ(got, 0) << "frame " << i;
        } else {
            EXPECT_TRUE(got == 306 || got == 307) << got << " at frame " << i;
        }
    }
}

// A jump counts the clock's frames on from the frame jumped to: the frame
// itself hands on no music (the music is at its sample already), and each
// later one hands on the music up to its own time, as from a run from 0 s.
// (That the music there is the same to the sample: CaptureRangeTest.)
TEST(SteppedClock, AJumpCountsTheFramesOnFromThere) {
    const int fps = 60;
    int64_t handed = 0;
    SteppedClock clock(fps, [&](const int16_t*, int count) { handed += count; });
    std::unique_ptr<SoundSystem> system(clock.createSoundSystem());
    clock.start(system.get(), 0);
    clock.nextFrame(nullptr, false);
    for (int i = 0; i < 10; ++i) clock.nextFrame(nullptr, false);
    EXPECT_EQ(clock.frameReached(), 10);

    clock.jump(nullptr, 600, fps);
    EXPECT_EQ(clock.frameReached(), 600);
    handed = 0;
    EXPECT_EQ(clock.nextFrame(nullptr, true), 10.0);
    EXPECT_EQ(handed, 0) << "the frame jumped to";
    for (int i = 0; i < 30; ++i) clock.nextFrame(nullptr, false);
    EXPECT_EQ(clock.frameReached(), 630);
    EXPECT_EQ(handed, mixFrames(630.0 / fps) - mixFrames(10.0));
    EXPECT_DOUBLE_EQ(clock.musicSeconds(), 10.5);
}

}  // namespace
