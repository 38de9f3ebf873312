// MP3 encoding: the show's file decodes whole through libmpg123, and the
// encoder refuses settings it cannot honour.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Mp3Decoding.h"
#include "math/Pi.h"
#include "tools/music/Mp3Encoder.h"
#include "tools/music/MusicComposer.h"

namespace {

double clippedFraction(const std::vector<int16_t>& pcm) {
    size_t clipped = 0;
    for (int16_t s : pcm) clipped += (s >= 32767 || s <= -32767);
    return pcm.empty() ? 1.0 : static_cast<double>(clipped) / pcm.size();
}

TEST(Mp3EncoderTest, ShowMusicDecodesWhole) {
    const std::vector<uint8_t> mp3 = encodeMp3(composeMusic(44100), 44100, 192);
    ASSERT_FALSE(mp3.empty());
    // Constant 192 kbit/s over about 100.5 s.
    const double kbps = mp3.size() * 8.0 / 100.5 / 1000.0;
    EXPECT_NEAR(kbps, 192.0, 4.0);
    const DecodedMp3 decoded = decodeMp3(mp3);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.rate, 44100);
    EXPECT_EQ(decoded.channels, 2);
    EXPECT_GE(decoded.samples.size() / 2, static_cast<size_t>(99.5 * 44100));
    EXPECT_LT(clippedFraction(decoded.samples), 1e-4);
}

TEST(Mp3EncoderTest, ToneSurvivesTheRoundTrip) {
    // One second of a 1 kHz tone, left and right in opposite phase so that a
    // swapped or dropped channel shows.
    std::vector<int16_t> pcm(2 * 44100);
    for (size_t i = 0; i < pcm.size() / 2; ++i) {
        const double s = 16000.0 * std::sin(2.0 * pi<double> * 1000.0 * i / 44100.0);
        pcm[2 * i] = static_cast<int16_t>(std::lround(s));
        pcm[2 * i + 1] = static_cast<int16_t>(-std::lround(s));
    }
    const std::vector<uint8_t> mp3 = encodeMp3(pcm, 44100, 192);
    EXPECT_EQ(mp3, encodeMp3(pcm, 44100, 192));
    const DecodedMp3 decoded = decodeMp3(mp3);
    ASSERT_TRUE(decoded.ok);
    ASSERT_GE(decoded.samples.size(), pcm.size());
    // Count rising zero crossings of the left channel in the middle half second.
    int crossings = 0;
    double correlation = 0.0;
    for (size_t i = 11025; i < 33075; ++i) {
        crossings += decoded.samples[2 * i - 2] < 0 && decoded.samples[2 * i] >= 0;
        correlation += double(decoded.samples[2 * i]) * decoded.samples[2 * i + 1];
    }
    EXPECT_NEAR(crossings, 500, 3);
    EXPECT_LT(correlation, 0.0);
}

// The stream carries the encoder's delay, so a gapless decoder gives every
// sound back where the score put it: a burst of noise decodes in place, not
// the 1105 samples (25 ms) of the codec's delay later.
TEST(Mp3EncoderTest, SoundsDecodeWhereTheScorePutThem) {
    std::vector<int16_t> pcm(2 * 44100, 0);
    uint32_t noise = 12345;
    for (size_t i = 22050; i < 22050 + 441; ++i) {
        noise = noise * 1664525u + 1013904223u;
        const int16_t s = static_cast<int16_t>(static_cast<int>(noise >> 17) - 16384);
        pcm[2 * i] = pcm[2 * i + 1] = s;
    }
    const DecodedMp3 decoded = decodeMp3(encodeMp3(pcm, 44100, 192));
    ASSERT_TRUE(decoded.ok);
    ASSERT_GE(decoded.samples.size(), pcm.size());
    int bestLag = 0;
    double best = 0.0;
    for (int lag = -2000; lag <= 2000; ++lag) {
        double sum = 0.0;
        for (size_t i = 22050; i < 22050 + 441; ++i)
            sum += double(pcm[2 * i]) * decoded.samples[2 * (i + lag)];
        if (sum > best) {
            best = sum;
            bestLag = lag;
        }
    }
    EXPECT_EQ(bestLag, 0);
}

TEST(Mp3EncoderTest, RefusesSettingsItCannotHonour) {
    const std::vector<int16_t> pcm(2 * 1152, 0);
    struct Case {
        int rate, kbps;
    };
    for (const Case& c : {Case{0, 192}, Case{-44100, 192}, Case{44100, 0}, Case{44100, 100},
                          Case{44100, 5000}, Case{12345, 192}}) {
        testing::internal::CaptureStderr();
        EXPECT_TRUE(encodeMp3(pcm, c.rate, c.kbps).empty()) << c.rate << " Hz " << c.kbps;
        const std::string message = testing::internal::GetCapturedStderr();
        EXPECT_EQ(message.rfind("mp3: ", 0), 0u) << message;
        EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << message;
    }
}

TEST(Mp3EncoderTest, OddAndEmptyInputs) {
    // No samples at all still gives a valid (empty) stream; a trailing half
    // frame is ignored rather than read past.
    EXPECT_TRUE(decodeMp3(encodeMp3({}, 44100, 192)).ok);
    const std::vector<int16_t> odd(2 * 4000 + 1, 1000);
    EXPECT_FALSE(encodeMp3(odd, 44100, 128).empty());
}

}  // namespace
