// The show's music as a whole: length, determinism, headroom, the shape of
// its sections against the show's timeline, and a kick that the beat follows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "BeatBands.h"
#include "tools/music/MusicComposer.h"

namespace {

constexpr int rate = 44100;

// RMS level in dBFS of both channels between two times in seconds.
double levelDb(const std::vector<int16_t>& pcm, double from, double to) {
    const size_t first = static_cast<size_t>(from * rate) * 2;
    const size_t last = std::min(pcm.size(), static_cast<size_t>(to * rate) * 2);
    double sum = 0.0;
    for (size_t i = first; i < last; ++i) sum += double(pcm[i]) * pcm[i];
    const double rms = std::sqrt(sum / std::max<size_t>(1, last - first)) / 32768.0;
    return 20.0 * std::log10(rms + 1e-9);
}

int peakAfter(const std::vector<int16_t>& pcm, double from) {
    int peak = 0;
    for (size_t i = static_cast<size_t>(from * rate) * 2; i < pcm.size(); ++i)
        peak = std::max(peak, std::abs(static_cast<int>(pcm[i])));
    return peak;
}

// Run at half the show's rate: the score takes the same paths at any rate,
// and two whole compositions at full rate are slow under the sanitizers.
TEST(MusicTest, ComposesTheSamePieceEveryTime) {
    const int halfRate = rate / 2;
    const std::vector<int16_t> first = composeMusic(halfRate);
    const std::vector<int16_t> second = composeMusic(halfRate);
    ASSERT_EQ(first.size() % 2, 0u);
    EXPECT_GE(first.size() / 2, static_cast<size_t>(100.0 * halfRate));
    EXPECT_LE(first.size() / 2, static_cast<size_t>(101.0 * halfRate));
    EXPECT_TRUE(first == second);
}

TEST(MusicTest, FollowsTheShowWithHeadroom) {
    const std::vector<int16_t> pcm = composeMusic(rate);
    EXPECT_EQ(pcm.size(), 2 * static_cast<size_t>(100.5 * rate));
    size_t clipped = 0;
    for (int16_t s : pcm) clipped += (s >= 32767 || s <= -32767);
    EXPECT_LT(static_cast<double>(clipped) / pcm.size(), 1e-4);

    struct Span {
        const char* what;
        double from, to;
        double low, high;  // RMS in dBFS
    };
    const Span spans[] = {
        {"intro pad", 0.5, 5.5, -30.0, -16.0},      {"drums and bass", 12.0, 20.0, -17.0, -9.0},
        {"full groove", 25.0, 57.0, -16.0, -9.0},   {"closing theme", 69.0, 80.0, -22.0, -12.0},
        {"closing drums", 83.0, 93.0, -16.0, -9.0},
    };
    for (const Span& span : spans) {
        const double level = levelDb(pcm, span.from, span.to);
        EXPECT_GT(level, span.low) << span.what;
        EXPECT_LT(level, span.high) << span.what;
    }
    EXPECT_LT(levelDb(pcm, 0.5, 5.5) + 4.0, levelDb(pcm, 25.0, 57.0)) << "intro builds up";
    EXPECT_LT(levelDb(pcm, 69.0, 80.0) + 2.0, levelDb(pcm, 83.0, 93.0))
        << "intensity rises from 82 s";
    // A dead stop just before the capture, then the impact on it.
    EXPECT_LT(levelDb(pcm, 67.82, 67.99), -60.0);
    EXPECT_GT(levelDb(pcm, 68.0, 68.15), -16.0);
    // The blob's flood hits harder than the riser before it.
    EXPECT_GT(levelDb(pcm, 10.83, 10.93), levelDb(pcm, 9.0, 9.5) + 3.0);
    // Faded out by 99 s.
    EXPECT_EQ(peakAfter(pcm, 99.0), 0);
    EXPECT_LT(levelDb(pcm, 98.5, 99.0), -35.0);
}

// The show's beat squares a running sum of 64 spectrum bands: the sum must
// rise with each kick and fall between kicks.
TEST(MusicTest, KickDrivesTheBeatBands) {
    const std::vector<int16_t> pcm = composeMusic(rate);
    struct Section {
        const char* what;
        double from, to, origin, beat;
    };
    const Section sections[] = {
        {"drums and bass", 11.1, 20.4, 11.03, (23.994 - 11.03) / 32.0},
        {"full groove", 24.0, 58.0, 23.994, (68.0 - 23.994) / 108.0},
    };
    for (const Section& section : sections) {
        const std::vector<BeatFrame> frames = beatBands(pcm, rate, section.from, section.to);
        const double onBeat = meanAtBeatPhase(frames, section.origin, section.beat, 0.0, 0.25);
        const double between = meanAtBeatPhase(frames, section.origin, section.beat, 0.5, 0.95);
        EXPECT_GT(onBeat, 1.25 * between) << section.what;
        EXPECT_GT(onBeat, 0.25) << section.what;
    }
}

}  // namespace
