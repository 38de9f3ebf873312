#include "sound/SpectrumAnalyser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <vector>

#include "SoundFixtures.h"
#include "math/Pi.h"

namespace {

std::vector<float> sine(double frequency, double amplitude, int rate = 44100) {
    std::vector<float> samples(SpectrumAnalyser::windowSize);
    for (size_t n = 0; n < samples.size(); ++n)
        samples[n] =
            static_cast<float>(amplitude * std::sin(2.0 * pi<double> * frequency * n / rate));
    return samples;
}

struct SineCase {
    double frequency;
    double amplitude;
    int band;         // expected loudest band
    float low, high;  // expected range of that band's magnitude, over a full-scale sine's reading
};

void PrintTo(const SineCase& c, std::ostream* out) {
    *out << c.frequency << " Hz at " << c.amplitude;
}

class SpectrumOfSine : public testing::TestWithParam<SineCase> {};

TEST_P(SpectrumOfSine, PeaksInItsBandInProportionToItsAmplitude) {
    const SineCase& c = GetParam();
    SpectrumAnalyser analyser;
    analyser.setActive(true);
    std::vector<float> samples = sine(c.frequency, c.amplitude);
    const float* bands = analyser.analyse(samples.data());
    EXPECT_EQ(loudestBand(bands, SpectrumAnalyser::bandCount), c.band);
    EXPECT_GE(bands[c.band], c.low * SpectrumAnalyser::fullScaleSine);
    EXPECT_LE(bands[c.band], c.high * SpectrumAnalyser::fullScaleSine);
    EXPECT_TRUE(
        std::all_of(bands, bands + SpectrumAnalyser::bandCount, [](float v) { return v >= 0.0f; }));
}

const double bandWidth = 44100.0 / 1024.0;

INSTANTIATE_TEST_SUITE_P(Sines, SpectrumOfSine,
                         testing::Values(
                             // Centred on a band: exactly the amplitude.
                             SineCase{20 * bandWidth, 1.0, 20, 0.99f, 1.01f},
                             SineCase{100 * bandWidth, 0.5, 100, 0.49f, 0.51f},
                             SineCase{500 * bandWidth, 1.0, 500, 0.99f, 1.01f},
                             // 1 kHz lies between bands 23 and 24 (23.2): the Hann window loses a
                             // little, never more than 1.5 dB.
                             SineCase{1000.0, 1.0, 23, 0.84f, 1.0f},
                             // The quietest sine that fills its band up to the sound system's cap.
                             SineCase{40 * bandWidth, 1.0 / 24.0, 40, 0.99f / 24, 1.01f / 24}));

// The show's beat is tuned to this scale: a full-scale sine centred on a band
// reads 24 there, so a sine 28 dB below full scale already reads 1.0.
TEST(SpectrumAnalyser, AFullScaleSineReadsTwentyFour) {
    EXPECT_EQ(SpectrumAnalyser::fullScaleSine, 24.0f);
    SpectrumAnalyser analyser;
    analyser.setActive(true);
    std::vector<float> samples = sine(64 * bandWidth, 1.0);
    const float* bands = analyser.analyse(samples.data());
    EXPECT_NEAR(bands[64], 24.0f, 0.05f);
    // The Hann window's neighbours hold half as much; the rest is leakage.
    EXPECT_NEAR(bands[63], 12.0f, 0.05f);
    EXPECT_NEAR(bands[65], 12.0f, 0.05f);
    EXPECT_LT(bands[70], 0.01f);
}

TEST(SpectrumAnalyser, SilenceAndInactiveUnitGiveZeros) {
    SpectrumAnalyser analyser;
    std::vector<float> loud = sine(1000.0, 1.0);
    const float* bands = analyser.analyse(loud.data());  // inactive from the start
    EXPECT_EQ(*std::max_element(bands, bands + SpectrumAnalyser::bandCount), 0.0f);

    analyser.setActive(true);
    std::vector<float> silence(SpectrumAnalyser::windowSize, 0.0f);
    bands = analyser.analyse(silence.data());
    EXPECT_EQ(*std::max_element(bands, bands + SpectrumAnalyser::bandCount), 0.0f);

    // Switching off clears what the last analysis left.
    analyser.analyse(loud.data());
    analyser.setActive(false);
    bands = analyser.bands();
    EXPECT_EQ(*std::max_element(bands, bands + SpectrumAnalyser::bandCount), 0.0f);
}

}  // namespace
