// The show's music as a whole: length, determinism, headroom, the shape of
// its sections against the show's timeline, and a kick that the beat follows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>
#include <vector>

#include "BeatBands.h"
#include "effects/FlashOverlayEffect.h"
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
        {"opening", 0.0, 0.5, -24.0, -12.0},         {"intro pad", 0.5, 5.5, -30.0, -16.0},
        {"drums and bass", 12.0, 20.0, -17.0, -9.0}, {"full groove", 25.0, 37.4, -16.0, -9.0},
        {"breakdown", 38.0, 45.0, -24.0, -15.0},     {"groove again", 49.0, 57.0, -16.0, -9.0},
        {"closing theme", 69.0, 80.0, -22.0, -12.0}, {"closing drums", 83.0, 93.0, -16.0, -9.0},
    };
    for (const Span& span : spans) {
        const double level = levelDb(pcm, span.from, span.to);
        EXPECT_GT(level, span.low) << span.what;
        EXPECT_LT(level, span.high) << span.what;
    }
    EXPECT_LT(levelDb(pcm, 0.5, 5.5) + 4.0, levelDb(pcm, 25.0, 37.4)) << "intro builds up";
    EXPECT_LT(levelDb(pcm, 38.0, 45.0) + 3.0, levelDb(pcm, 25.0, 37.4)) << "the breakdown drops";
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
// rise with each kick and fall between kicks, in every stretch the score
// puts kicks in, and keep no kick's pattern in the breakdown.
TEST(MusicTest, KickDrivesTheBeatBands) {
    const std::vector<int16_t> pcm = composeMusic(rate);
    const std::vector<double> kicks = musicTimes().kicks;
    // Mean band sum from each kick to a quarter of the way to the next, and
    // from half to 95 % of the way, over the kicks in [from, to).
    auto contrast = [&](double from, double to, double& onKick, double& between) {
        const std::vector<BeatFrame> frames = beatBands(pcm, rate, from, to + 0.5);
        double on = 0.0, off = 0.0;
        int onCount = 0, offCount = 0;
        for (size_t i = 0; i + 1 < kicks.size(); ++i) {
            const double k = kicks[i], period = kicks[i + 1] - k;
            if (k < from || k >= to || period > 0.6) continue;
            for (const BeatFrame& f : frames) {
                const double phase = (f.time - k) / period;
                if (phase >= 0.0 && phase < 0.25) on += f.sum, ++onCount;
                if (phase >= 0.5 && phase < 0.95) off += f.sum, ++offCount;
            }
        }
        onKick = onCount ? on / onCount : 0.0;
        between = offCount ? off / offCount : 0.0;
    };
    struct Stretch {
        const char* what;
        double from, to;
    };
    for (const Stretch& stretch :
         {Stretch{"drums and bass", 11.0, 20.4}, Stretch{"full groove", 24.0, 37.6},
          Stretch{"groove again", 48.5, 58.0}, Stretch{"closing drums", 82.0, 96.0}}) {
        double onKick = 0.0, between = 0.0;
        contrast(stretch.from, stretch.to, onKick, between);
        EXPECT_GT(onKick, 1.25 * between) << stretch.what;
        EXPECT_GT(onKick, 0.25) << stretch.what;
    }
    // The breakdown: no kick from the ribbons' start to the fan's return, and
    // on the groove's beat the bands hold no pattern of one.
    for (double k : kicks) EXPECT_FALSE(k > 37.6 && k < 48.5) << "a kick at " << k;
    const double beat = (48.5 - 23.994) / 60.0;
    const std::vector<BeatFrame> frames = beatBands(pcm, rate, 38.0, 45.0);
    EXPECT_LT(meanAtBeatPhase(frames, 23.994, beat, 0.0, 0.25),
              1.1 * meanAtBeatPhase(frames, 23.994, beat, 0.5, 0.95));
}

// The finale's kicks fall every 0.4 s from the slide, 24 frames of the show's
// 60 apart: on the frames where the flash overlay re-picks the most layers at
// once. Its picks are replayed here at the show's stepped frame times (a float
// sum of sixtieths, as the show's reference run adds them up).
TEST(MusicTest, FinaleKicksLandWhereTheOverlayChangesMost) {
    std::vector<double> finale;
    for (double k : musicTimes().kicks)
        if (k >= 82.0) finale.push_back(k);
    ASSERT_GE(finale.size(), 30u);
    FlashOverlayEffect overlay;
    const float step = 1.0f / 60.0f;
    std::map<long, int> picks;  // frame -> slots that picked in it
    float time = 0.0f;
    for (long frame = 0; frame <= 60 * 98; ++frame) {
        overlay.time = time;
        overlay.dt = frame == 0 ? 0.0f : step;
        float front[FlashOverlayEffect::frontSlotCount], back[FlashOverlayEffect::backSlotCount];
        const FlashOverlayState& state = overlay.state();
        std::copy(std::begin(state.frontTimes), std::end(state.frontTimes), front);
        std::copy(std::begin(state.backTimes), std::end(state.backTimes), back);
        overlay.update();
        int count = 0;
        for (int i = 0; i < FlashOverlayEffect::frontSlotCount; ++i)
            count += state.frontTimes[i] != front[i];
        for (int i = 0; i < FlashOverlayEffect::backSlotCount; ++i)
            count += state.backTimes[i] != back[i];
        if (time > 82.0f) picks[frame] = count;
        time += step;
    }
    for (double kick : finale) {
        const long frame = std::lround(kick * 60.0);
        EXPECT_NEAR(kick * 60.0, static_cast<double>(frame), 1e-6) << kick;
        // The kick's frame picks the most of the 24 frames from it, and from
        // 85 s, with every slot open, strictly the most.
        int most = 0, atKick = picks[frame];
        for (long f = frame + 1; f < frame + 24; ++f) most = std::max(most, picks[f]);
        EXPECT_GE(atKick, most) << "kick at " << kick;
        if (kick >= 85.0) {
            EXPECT_GT(atKick, most) << "kick at " << kick;
        }
    }
}

}  // namespace
