// The song and stream decoders on their own, on inputs made by lame and by
// the module writer in the fixtures.
#include "sound/ModuleSong.h"
#include "sound/MpegStream.h"
#include "sound/SpectrumAnalyser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "SoundFixtures.h"
#include "tests/support/FileBytes.h"
#include "tests/support/ProcessorTime.h"

namespace {

// Renders a source to its end (or `limit` frames) in mixer-sized blocks.
std::vector<float> renderAll(AudioSource& source, int limit = 44100 * 30) {
    std::vector<float> all;
    std::vector<float> block(2 * 1024);
    while (static_cast<int>(all.size() / 2) < limit) {
        int got = source.render(block.data(), 1024);
        all.insert(all.end(), block.begin(), block.begin() + 2 * got);
        if (got < 1024) break;
    }
    return all;
}

// Loudest band of a window of the left channel taken from `stereo` at `frame`.
int loudestBandAt(const std::vector<float>& stereo, size_t frame) {
    std::vector<float> window(SpectrumAnalyser::windowSize);
    for (size_t n = 0; n < window.size(); ++n) window[n] = stereo[2 * (frame + n)];
    SpectrumAnalyser analyser;
    analyser.setActive(true);
    return loudestBand(analyser.analyse(window.data()), SpectrumAnalyser::bandCount);
}

const std::string garbageText = "This is plain text and neither a tracker module nor MPEG audio. ";

class MpegStreamTest : public testing::Test {
protected:
    TemporaryFolder folder;
};

TEST_F(MpegStreamTest, DecodesTheWholeSineAtTheMixRate) {
    // lame's own sample rate for each input rate: 48 kHz stays 48 kHz, so the
    // stream has to convert it to the mix rate.
    for (int rate : {44100, 48000, 22050}) {
        std::vector<uint8_t> mp3 = sineMp3(folder, 1000.0, 2.0, rate, 0.5);
        ASSERT_FALSE(mp3.empty()) << "lame failed";
        ASSERT_EQ(mpegSampleRate(mp3), rate);
        std::unique_ptr<MpegStream> stream = MpegStream::open(mp3.data(), mp3.size(), 44100);
        ASSERT_TRUE(stream) << rate;
        std::vector<float> pcm = renderAll(*stream);
        EXPECT_TRUE(stream->finished());
        // Two seconds at 44.1 kHz; gapless decoding trims lame's padding,
        // the rate conversion may add or drop a few frames.
        EXPECT_NEAR(static_cast<double>(pcm.size() / 2), 88200.0, 64.0) << rate;
        EXPECT_EQ(loudestBandAt(pcm, 44100), 23) << rate;
        EXPECT_NEAR(pcm[2 * 44100], pcm[2 * 44100 + 1], 1e-6) << "mono arrives on both sides";
    }
}

TEST_F(MpegStreamTest, RewindPlaysFromTheStartAgain) {
    std::vector<uint8_t> mp3 = sineMp3(folder, 1000.0, 1.0, 44100, 0.5);
    std::unique_ptr<MpegStream> stream = MpegStream::open(mp3.data(), mp3.size(), 44100);
    ASSERT_TRUE(stream);
    std::vector<float> first = renderAll(*stream);
    ASSERT_TRUE(stream->finished());
    stream->rewind();
    EXPECT_FALSE(stream->finished());
    std::vector<float> second = renderAll(*stream);
    EXPECT_EQ(first, second);
}

TEST_F(MpegStreamTest, QuickSeeksLandOnTheFramePlayingThroughReaches) {
    const std::vector<uint8_t> mp3 = mp3FromWav(folder, sweepWav(200, 6000, 3.0, 44100, 0.5));
    ASSERT_FALSE(mp3.empty()) << "lame failed";
    std::unique_ptr<MpegStream> reference = MpegStream::open(mp3.data(), mp3.size(), 44100);
    std::unique_ptr<MpegStream> stream = MpegStream::open(mp3.data(), mp3.size(), 44100);
    ASSERT_TRUE(reference && stream);
    const std::vector<float> whole = renderAll(*reference);
    stream->setQuickSeeks(true);
    std::vector<float> block(2 * 1500);
    for (int64_t target : {70000, 3, 1152 * 7, 1152 * 7 + 1, 100000, 0}) {
        SCOPED_TRACE(target);
        stream->seek(target);
        EXPECT_EQ(stream->position(), target);
        ASSERT_EQ(stream->render(block.data(), 1500), 1500);
        float largest = 0;
        for (size_t i = 0; i < block.size(); ++i)
            largest = std::max(largest, std::fabs(block[i] - whole[2 * target + i]));
        EXPECT_LT(largest, 1e-6f) << "at most the last bits differ";
    }
    stream->seek(44100 * 10);
    EXPECT_EQ(stream->render(block.data(), 10), 0);
    EXPECT_TRUE(stream->finished());
}

TEST_F(MpegStreamTest, TruncatedFileEndsEarlyWithoutHarm) {
    std::vector<uint8_t> mp3 = sineMp3(folder, 1000.0, 2.0, 44100, 0.5);
    mp3.resize(mp3.size() / 4);
    std::unique_ptr<MpegStream> stream = MpegStream::open(mp3.data(), mp3.size(), 44100);
    ASSERT_TRUE(stream);
    std::vector<float> pcm = renderAll(*stream);
    EXPECT_GT(pcm.size() / 2, 10000u);
    EXPECT_LT(pcm.size() / 2, 44100u);
}

// The processor time opening the bytes takes (the least of three opens), the
// last stream opened left in `stream`.
double secondsToOpen(const uint8_t* data, size_t size, std::unique_ptr<MpegStream>& stream) {
    return leastProcessorSeconds([&] { stream = MpegStream::open(data, size, 44100); });
}

// An Info tag may claim any number of frames. Resampling to the mix rate,
// the decoder used to count such a claim out frame by frame while probing the
// format: a minute for a claim of billions, thousands of times the work of
// opening the same file untouched. A claim the bytes cannot hold is ignored
// now, and the music behind it still plays.
TEST_F(MpegStreamTest, ATagClaimingMoreFramesThanTheBytesHoldIsIgnoredAtOnce) {
    std::vector<uint8_t> mp3 = sineMp3(folder, 1000.0, 2.0, 22050, 0.5);
    std::unique_ptr<MpegStream> stream;
    const double untouched = secondsToOpen(mp3.data(), mp3.size(), stream);
    ASSERT_TRUE(stream);
    const std::string text(mp3.begin(), mp3.end());
    const size_t tag = text.find("Info");
    ASSERT_NE(tag, std::string::npos) << "lame wrote no Info tag";
    ASSERT_TRUE(mp3[tag + 7] & 1) << "the tag carries no frame count";
    for (int i = 0; i < 4; ++i) mp3[tag + 8 + static_cast<size_t>(i)] = i < 3 ? 0xff : 0xf0;

    const double claimed = secondsToOpen(mp3.data(), mp3.size(), stream);
    EXPECT_LT(claimed, 20 * untouched) << claimed << " s against " << untouched << " s";
    ASSERT_TRUE(stream);
    const std::vector<float> pcm = renderAll(*stream);
    // Without the tag nothing trims the encoder's delay and padding.
    EXPECT_NEAR(static_cast<double>(pcm.size() / 2), 88200.0, 4000.0);
    EXPECT_EQ(loudestBandAt(pcm, 44100), 23);

    // The input the sound fuzzer found (its first byte chose the stream), a
    // tenth of the untouched file's size.
    const std::vector<uint8_t> found = readFileBytes(
        DOZIVI_SOURCE_DIR "/tests/fuzz/regressions/sound/mpeg-info-tag-claims-billions-of-frames");
    ASSERT_GT(found.size(), 1u);
    const double foundSeconds = secondsToOpen(found.data() + 1, found.size() - 1, stream);
    EXPECT_LT(foundSeconds, 20 * untouched) << foundSeconds << " s against " << untouched << " s";
}

// The first frame is looked for after an ID3v2 tag of any size and then
// within a mebibyte: a large file of other data is refused without being
// searched to its end, with no more work for 64 MiB than for 2 MiB.
TEST_F(MpegStreamTest, TheFirstFrameIsLookedForNearTheStartOnly) {
    const std::vector<uint8_t> mp3 = sineMp3(folder, 1000.0, 1.0, 44100, 0.5);
    ASSERT_FALSE(mp3.empty());
    const size_t padding = 3 << 20;
    std::vector<uint8_t> tagged = {'I', 'D', '3', 4, 0, 0};
    for (int shift : {21, 14, 7, 0}) tagged.push_back((padding >> shift) & 0x7f);
    tagged.resize(tagged.size() + padding, 0);
    tagged.insert(tagged.end(), mp3.begin(), mp3.end());
    std::unique_ptr<MpegStream> stream = MpegStream::open(tagged.data(), tagged.size(), 44100);
    ASSERT_TRUE(stream) << "behind a 3 MiB tag";
    EXPECT_EQ(loudestBandAt(renderAll(*stream), 22050), 23);

    std::string text;
    while (text.size() < (2u << 20)) text += garbageText;
    std::vector<uint8_t> late(text.begin(), text.end());
    late.insert(late.end(), mp3.begin(), mp3.end());
    stream = MpegStream::open(late.data(), late.size(), 44100);
    EXPECT_FALSE(stream) << "after 2 MiB of text";

    const double twoMiB = secondsToOpen(late.data(), late.size(), stream);
    while (text.size() < (60u << 20)) text += text;
    const double sixtyFourMiB =
        secondsToOpen(reinterpret_cast<const uint8_t*>(text.data()), text.size(), stream);
    EXPECT_FALSE(stream);
    EXPECT_LT(sixtyFourMiB, 4 * twoMiB) << sixtyFourMiB << " s against " << twoMiB << " s";
}

TEST(MpegStream, RefusesWhatIsNotMpegAudio) {
    std::string text;
    while (text.size() < 100000) text += garbageText;
    std::vector<uint8_t> module = squareWaveModule();
    std::vector<uint8_t> zeros(50000, 0);
    EXPECT_FALSE(MpegStream::open(text.data(), text.size(), 44100));
    EXPECT_FALSE(MpegStream::open(module.data(), module.size(), 44100));
    EXPECT_FALSE(MpegStream::open(zeros.data(), zeros.size(), 44100));
    EXPECT_FALSE(MpegStream::open(text.data(), 0, 44100));
    EXPECT_FALSE(MpegStream::open(nullptr, 100, 44100));
}

TEST(ModuleSong, PlaysOnceToTheEndOfItsOnlyPattern) {
    std::vector<uint8_t> module = squareWaveModule();
    std::unique_ptr<ModuleSong> song = ModuleSong::load(module.data(), module.size(), 44100, false);
    ASSERT_TRUE(song);
    std::vector<float> pcm = renderAll(*song);
    EXPECT_TRUE(song->finished());
    // 64 rows of 6 ticks at 125 BPM (20 ms a tick): 7.68 seconds, and the
    // short release libopenmpt renders after the last row.
    const double seconds = pcm.size() / 2 / 44100.0;
    EXPECT_GE(seconds, 7.68);
    EXPECT_LE(seconds, 7.9);
    float loudest = 0.0f;
    for (float v : pcm) loudest = std::max(loudest, std::fabs(v));
    EXPECT_GT(loudest, 0.05f);
    EXPECT_LE(loudest, 1.0f);

    song->rewind();
    EXPECT_FALSE(song->finished());
    EXPECT_EQ(renderAll(*song).size(), pcm.size());
}

TEST(ModuleSong, LoopsWhenAsked) {
    std::vector<uint8_t> module = squareWaveModule();
    std::unique_ptr<ModuleSong> song = ModuleSong::load(module.data(), module.size(), 44100, true);
    ASSERT_TRUE(song);
    EXPECT_GE(renderAll(*song, 44100 * 20).size() / 2, 44100u * 20);
    EXPECT_FALSE(song->finished());
}

TEST_F(MpegStreamTest, ModuleLoaderRefusesStreamsAndGarbage) {
    std::vector<uint8_t> mp3 = sineMp3(folder, 1000.0, 2.0, 44100, 0.5);
    ASSERT_FALSE(mp3.empty());
    std::string text;
    while (text.size() < 4000) text += garbageText;
    std::vector<uint8_t> module = squareWaveModule();
    EXPECT_FALSE(ModuleSong::load(mp3.data(), mp3.size(), 44100, false));
    EXPECT_FALSE(ModuleSong::load(text.data(), text.size(), 44100, false));
    // A module cut off inside its pattern data.
    EXPECT_FALSE(ModuleSong::load(module.data(), 600, 44100, false));
}

}  // namespace
