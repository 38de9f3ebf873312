/*
 * Tests the mixer by feeding it ramp sources whose every frame is known, so each 16-bit output
 * sample can be worked out by hand. Each test starts sources on channels, calls mix for a number
 * of frames and then checks the samples, the channel bookkeeping, the pause state or the read
 * positions. The expected values come from scaling a float by 32767 and rounding, with the result
 * clipped to the 16-bit range.
 */
#include "sound/Mixer.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Gives `length` frames, frame n being (value + step * n) on both sides.
class RampSource : public AudioSource {
public:
    RampSource(float value, float step, int length) : value(value), step(step), length(length) {}
    // Stops at `length` and returns fewer than `frames`, which is how the mixer learns that the
    // source has ended.
    int render(float* out, int frames) override {
        int n = 0;
        for (; n < frames && at < length; ++n, ++at) {
            out[2 * n] = out[2 * n + 1] = value + step * static_cast<float>(at);
        }
        return n;
    }
    bool finished() const override { return at >= length; }
    void rewind() override { at = 0; }
    // The frame is narrowed to int with no bounds check, so a seek past `length` just makes the
    // source finished.
    void seek(int64_t frame) override { at = static_cast<int>(frame); }
    int64_t position() const override { return at; }

private:
    float value, step;
    int length;
    int at = 0;
};

TEST(Mixer, SumsSourcesAndClipsToSixteenBits) {
    struct Case {
        float a, b;
        int16_t expected;
    };
    // 0.25 + 0.25 gives 0.5 * 32767 = 16383.5, which rounds to 16384. The clipped negative limit
    // is -32767, not -32768.
    const Case cases[] = {
        {0.25f, 0.25f, 16384},  // 0.5 * 32767, rounded
        {0.7f, 0.7f, 32767},    // over full scale: clipped, not wrapped
        {-0.7f, -0.7f, -32767},
        {0.7f, -0.7f, 0},
    };
    for (const Case& c : cases) {
        Mixer mixer(4);
        RampSource a(c.a, 0.0f, 1000), b(c.b, 0.0f, 1000);
        ASSERT_GE(mixer.start(&a, -1), 0);
        ASSERT_GE(mixer.start(&b, -1), 0);
        std::vector<int16_t> out(2 * 256);
        mixer.mix(out.data(), 256);
        EXPECT_EQ(out[0], c.expected) << c.a << " + " << c.b;
        // Index 511 is the right side of frame 255, so both the first and the last sample of the
        // block are checked.
        EXPECT_EQ(out[511], c.expected) << c.a << " + " << c.b;
    }
}

TEST(Mixer, EndedSourceLeavesSilenceAndFreesItsChannel) {
    Mixer mixer(2);
    RampSource shortOne(0.5f, 0.0f, 100);
    ASSERT_EQ(mixer.start(&shortOne, -1), 0);
    // The buffer is filled with 1234 first, so the zeros after frame 99 show that the mixer writes
    // silence rather than leaving the buffer as it was.
    std::vector<int16_t> out(2 * 300, 1234);
    mixer.mix(out.data(), 300);
    EXPECT_EQ(out[2 * 99], 16384);
    EXPECT_EQ(out[2 * 100], 0);
    EXPECT_EQ(out[2 * 299 + 1], 0);
    EXPECT_EQ(mixer.channelOf(&shortOne), -1);
}

TEST(Mixer, LatestSamplesAreTheLastWindowOldestFirst) {
    Mixer mixer(1);
    // More frames than one mixing block, so the history wraps inside a call.
    RampSource ramp(0.0f, 1.0f / 4096.0f, 4096);
    mixer.start(&ramp, -1);
    std::vector<int16_t> out(2 * 1500);
    mixer.mix(out.data(), 1500);
    std::vector<float> window(Mixer::windowSize);
    mixer.latestSamples(window.data());
    // After 1500 frames the window is expected to start at frame 476, 1024 frames before the end,
    // and to end at frame 1499.
    EXPECT_FLOAT_EQ(window.front(), (1500 - 1024) / 4096.0f);
    EXPECT_FLOAT_EQ(window.back(), 1499 / 4096.0f);
    for (size_t i = 1; i < window.size(); ++i) ASSERT_GT(window[i], window[i - 1]) << i;
}

TEST(Mixer, ChannelsAreChosenTakenOverAndLimited) {
    Mixer mixer(2);
    RampSource a(0, 0, 10), b(0, 0, 10), c(0, 0, 10);
    EXPECT_EQ(mixer.start(&a, -1), 0);
    EXPECT_EQ(mixer.start(&a, 1), 0) << "a playing source stays where it is";
    EXPECT_EQ(mixer.start(&b, -1), 1);
    EXPECT_EQ(mixer.start(&c, -1), -1) << "no free channel";
    EXPECT_EQ(mixer.start(&c, 2), -1) << "no such channel";
    EXPECT_EQ(mixer.start(&c, -5), -1);
    // Naming a busy channel takes it over and drops the source that was on it.
    EXPECT_EQ(mixer.start(&c, 0), 0) << "a busy channel is taken over";
    EXPECT_EQ(mixer.channelOf(&a), -1);
    mixer.stop(&b);
    EXPECT_EQ(mixer.channelOf(&b), -1);
    EXPECT_EQ(mixer.start(&a, -1), 1);
}

TEST(Mixer, PausedChannelIsSilentAndKeepsItsPlaceUntilResumed) {
    Mixer mixer(2);
    // With a step of 1/32768, each frame adds about one unit to the 16-bit output, so the output
    // value shows the ramp's position. The constant 0.25 comes out as 8191.75, rounded to 8192.
    RampSource paused(0, 1.0f / 32768, 4000), other(0.25f, 0, 4000);
    ASSERT_EQ(mixer.start(&paused, -1), 0);
    ASSERT_EQ(mixer.start(&other, -1), 1);
    std::vector<int16_t> out(2 * 100);
    mixer.mix(out.data(), 100);
    EXPECT_TRUE(mixer.setPaused(0, true));
    EXPECT_TRUE(mixer.isPaused(0));
    EXPECT_FALSE(mixer.setPaused(2, true)) << "no such channel";
    mixer.mix(out.data(), 100);
    EXPECT_EQ(out[0], 8192) << "only the other channel sounds";
    EXPECT_EQ(paused.position(), 100);
    EXPECT_EQ(other.position(), 200);

    mixer.setPaused(0, false);
    mixer.mix(out.data(), 100);
    // At frame 100 the paused ramp gives 100/32768 * 32767, about 99.997. Added to the other
    // source, this rounds to 8292.
    EXPECT_EQ(out[0], 8192 + 100) << "the ramp goes on from where it stopped";
    EXPECT_EQ(paused.position(), 200);

    // A stop, or a new start on the channel, ends its pause.
    mixer.setPaused(0, true);
    mixer.stop(&paused);
    EXPECT_FALSE(mixer.isPaused(0));
    mixer.setPaused(1, true);
    ASSERT_EQ(mixer.start(&paused, 1), 1);
    EXPECT_FALSE(mixer.isPaused(1));
}

TEST(Mixer, SeekMovesASourceWhetherItPlaysOrNot) {
    Mixer mixer(1);
    RampSource ramp(0, 1.0f / 32768, 4000);
    mixer.seek(&ramp, 3000);
    EXPECT_EQ(mixer.positionOf(&ramp), 3000);
    mixer.start(&ramp, -1);
    std::vector<int16_t> out(2 * 10);
    mixer.mix(out.data(), 10);
    // 3000/32768 * 32767 is about 2999.9, which rounds to 3000, so the output shows that the seek
    // made before start was kept.
    EXPECT_EQ(out[0], 3000);
    mixer.seek(&ramp, 5);
    mixer.mix(out.data(), 10);
    EXPECT_EQ(out[0], 5);
}

}  // namespace
