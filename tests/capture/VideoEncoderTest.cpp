// The encoder alone, on made-up pictures and sound: what the file holds, that
// picture and sound stay together, that the same input gives the same file,
// and that only a finished file appears.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "capture/VideoEncoder.h"
#include "tests/capture/VideoFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace {

VideoEncoder::Settings smallSettings() {
    VideoEncoder::Settings settings;
    settings.width = 64;
    settings.height = 48;
    settings.fps = 30;
    return settings;
}

// Dark frames with one white frame at `flashFrame`, and silence with a loud
// tone starting exactly at that frame's time; sound arrives per frame, as the
// show delivers it.
void writeFlashClip(VideoEncoder& encoder, int frames, int flashFrame) {
    const VideoEncoder::Settings s = smallSettings();
    const int perFrame = s.sampleRate / s.fps;
    std::vector<int16_t> samples(2 * static_cast<size_t>(perFrame));
    for (int frame = 0; frame < frames; ++frame) {
        const uint32_t colour = frame == flashFrame ? 0xffffffffu : 0xff101010u;
        std::vector<uint32_t> pixels(static_cast<size_t>(s.width) * s.height, colour);
        ASSERT_TRUE(encoder.addFrame(pixels.data())) << encoder.error();
        for (int i = 0; i < perFrame; ++i) {
            const int n = frame * perFrame + i;
            const int16_t value =
                frame >= flashFrame ? static_cast<int16_t>(20000 * std::sin(n * 0.1)) : 0;
            samples[2 * static_cast<size_t>(i)] = samples[2 * static_cast<size_t>(i) + 1] = value;
        }
        ASSERT_TRUE(encoder.addSound(samples.data(), perFrame)) << encoder.error();
    }
}

TEST(VideoEncoder, WritesStreamingH264AndAacTaggedBt709) {
    TemporaryFolder dir;
    const std::string path = dir.file("clip.mp4");
    VideoEncoder encoder;
    ASSERT_TRUE(encoder.open(path, smallSettings())) << encoder.error();
    EXPECT_TRUE(pathExists(VideoEncoder::temporaryPath(path)));
    EXPECT_FALSE(pathExists(path));
    writeFlashClip(encoder, 45, 20);
    ASSERT_TRUE(encoder.finish()) << encoder.error();
    EXPECT_FALSE(pathExists(VideoEncoder::temporaryPath(path)));

    const VideoFile file = readVideoFile(path);
    ASSERT_EQ(file.error, "");
    EXPECT_EQ(file.videoCodec, "h264");
    EXPECT_EQ(file.pixelFormat, "yuv420p");
    EXPECT_EQ(file.colourRange, "tv");
    EXPECT_EQ(file.colourSpace, "bt709");
    EXPECT_EQ(file.width, 64);
    EXPECT_EQ(file.height, 48);
    EXPECT_DOUBLE_EQ(file.frameRate, 30);
    EXPECT_TRUE(file.indexAtFront);
    EXPECT_EQ(file.luma.size(), 45u);
    EXPECT_EQ(file.audioCodec, "aac");
    EXPECT_EQ(file.sampleRate, 44100);
    EXPECT_EQ(file.channels, 2);
    EXPECT_NEAR(file.duration, 1.5, 0.05);
    EXPECT_NEAR(file.videoStreamDuration, 1.5, 1e-6);
    EXPECT_NEAR(file.audioStreamDuration, 1.5, 1.0 / 30);
    // The sound covers the pictures, within a frame.
    EXPECT_NEAR(static_cast<double>(file.sound.size()) / 44100, 1.5, 1.0 / 30);

    // White is 235 and dark grey near 16 + 16 × 219 / 255 in limited range.
    EXPECT_NEAR(file.luma[20][64 * 24 + 32], 235, 2);
    EXPECT_NEAR(file.luma[5][64 * 24 + 32], 30, 3);

    // The tone starts with the white frame: find the first loud sample.
    size_t onset = 0;
    while (onset < file.sound.size() && std::fabs(file.sound[onset]) < 0.1f) ++onset;
    EXPECT_NEAR(static_cast<double>(onset) / 44100, 20.0 / 30, 1.0 / 30);
}

// Moving gradients and fine detail, so the encoder has real choices to make.
// With x264's AVX-512 routines these very pictures came out differently when
// memory held other leftovers (not every clip does).
std::vector<uint8_t> encodeTexturedClip(const std::string& path) {
    VideoEncoder::Settings settings = smallSettings();
    settings.width = 192;
    settings.height = 144;
    VideoEncoder encoder;
    EXPECT_TRUE(encoder.open(path, settings)) << encoder.error();
    std::vector<uint32_t> pixels(static_cast<size_t>(settings.width) * settings.height);
    for (int frame = 0; frame < 15; ++frame) {
        for (int y = 0; y < settings.height; ++y)
            for (int x = 0; x < settings.width; ++x) {
                const uint32_t red = (x * 3 + frame * 5) & 255;
                const uint32_t green =
                    static_cast<uint32_t>(127 + 120 * std::sin((x + y + frame * 4) * 0.07));
                const uint32_t blue = ((x ^ y) * 7 + frame) & 63;
                pixels[static_cast<size_t>(y) * settings.width + x] =
                    0xff000000u | red << 16 | green << 8 | blue;
            }
        EXPECT_TRUE(encoder.addFrame(pixels.data())) << encoder.error();
    }
    EXPECT_TRUE(encoder.finish()) << encoder.error();
    return readFileBytes(path);
}

// Whatever earlier allocations left in memory must not reach the file. glibc's
// perturbation fills every new block with a given byte, so two encodings see
// different leftovers (under the sanitizers the fill is the sanitizer's own).
TEST(VideoEncoder, TheSamePicturesGiveTheSameFileWhateverMemoryHeld) {
    TemporaryFolder dir;
    std::vector<std::vector<uint8_t>> files;
    for (const int fill : {0x11, 0xa5, 0}) {
        mallopt(M_PERTURB, fill);
        files.push_back(encodeTexturedClip(dir.file("clip-" + std::to_string(fill) + ".mp4")));
    }
    mallopt(M_PERTURB, 0);
    ASSERT_FALSE(files[0].empty());
    for (size_t i = 1; i < files.size(); ++i) EXPECT_TRUE(files[i] == files[0]) << "encoding " << i;
}

TEST(VideoEncoder, AnUnfinishedFileIsRemovedAndTheOldOutputKept) {
    TemporaryFolder dir;
    const std::string path = dir.file("clip.mp4");
    dir.write("clip.mp4", std::string("an earlier capture"));
    {
        VideoEncoder encoder;
        ASSERT_TRUE(encoder.open(path, smallSettings())) << encoder.error();
        writeFlashClip(encoder, 10, 5);
        encoder.abandon();
        EXPECT_FALSE(pathExists(VideoEncoder::temporaryPath(path)));
    }
    {
        VideoEncoder encoder;  // dropped without finish
        ASSERT_TRUE(encoder.open(path, smallSettings())) << encoder.error();
        writeFlashClip(encoder, 10, 5);
    }
    EXPECT_FALSE(pathExists(VideoEncoder::temporaryPath(path)));
    EXPECT_EQ(readFileText(path), "an earlier capture");

    VideoEncoder encoder;
    ASSERT_TRUE(encoder.open(path, smallSettings())) << encoder.error();
    writeFlashClip(encoder, 10, 5);
    ASSERT_TRUE(encoder.finish()) << encoder.error();
    EXPECT_EQ(readVideoFile(path).luma.size(), 10u);
}

TEST(VideoEncoder, RefusesUnknownContainersAndUnwritablePlaces) {
    TemporaryFolder dir;
    EXPECT_TRUE(VideoEncoder::knowsFormat("a.mp4"));
    EXPECT_TRUE(VideoEncoder::knowsFormat("a.mkv"));
    EXPECT_FALSE(VideoEncoder::knowsFormat("a.txt"));
    EXPECT_FALSE(VideoEncoder::knowsFormat("noextension"));

    VideoEncoder encoder;
    EXPECT_FALSE(encoder.open(dir.file("missing/clip.mp4"), smallSettings()));
    EXPECT_NE(encoder.error().find("cannot write"), std::string::npos) << encoder.error();
    EXPECT_FALSE(encoder.addFrame(nullptr));
    EXPECT_FALSE(pathExists(dir.file("missing")));
}

}  // namespace
