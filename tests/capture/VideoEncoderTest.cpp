// The encoder alone, on made-up pictures and sound: what the file holds, that
// picture and sound stay together, that the same input gives the same file,
// and that only a finished file appears.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "capture/VideoEncoder.h"
#include "tests/capture/VideoFile.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TemporaryFolder.h"

namespace {

std::vector<std::string> folderEntries(const TemporaryFolder& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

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
    const std::string temporary = encoder.temporaryPath();
    EXPECT_EQ(temporary.rfind(dir.file(".clip.mp4."), 0), 0u) << temporary;
    EXPECT_TRUE(pathExists(temporary));
    EXPECT_FALSE(pathExists(path));
    writeFlashClip(encoder, 45, 20);
    ASSERT_TRUE(encoder.finish()) << encoder.error();
    EXPECT_FALSE(pathExists(temporary));
    EXPECT_EQ(folderEntries(dir), std::vector<std::string>{"clip.mp4"});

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
    }
    {
        VideoEncoder encoder;  // dropped without finish
        ASSERT_TRUE(encoder.open(path, smallSettings())) << encoder.error();
        writeFlashClip(encoder, 10, 5);
    }
    EXPECT_EQ(folderEntries(dir), std::vector<std::string>{"clip.mp4"});
    EXPECT_EQ(readFileText(path), "an earlier capture");

    VideoEncoder encoder;
    ASSERT_TRUE(encoder.open(path, smallSettings())) << encoder.error();
    writeFlashClip(encoder, 10, 5);
    ASSERT_TRUE(encoder.finish()) << encoder.error();
    EXPECT_EQ(readVideoFile(path).luma.size(), 10u);
}

// The level a stream is tagged with promises a decoder that frames and the
// blocks a second stay within its limits (H.264, Table A-1); the encoder must
// pick one that does. The largest sizes the options accept (8192x4352 at
// 120 fps) need level 6.2, too costly to encode here.
TEST(VideoEncoder, TagsALevelWhoseLimitsTheStreamKeeps) {
    const struct {
        int level;
        long long frameBlocks, blocksPerSecond;
    } levels[] = {
        {10, 99, 1485},        {11, 396, 3000},       {12, 396, 6000},       {13, 396, 11880},
        {20, 396, 11880},      {21, 792, 19800},      {22, 1620, 20250},     {30, 1620, 40500},
        {31, 3600, 108000},    {32, 5120, 216000},    {40, 8192, 245760},    {41, 8192, 245760},
        {42, 8704, 522240},    {50, 22080, 589824},   {51, 36864, 983040},   {52, 36864, 2073600},
        {60, 139264, 4177920}, {61, 139264, 8355840}, {62, 139264, 16711680}};
    const struct {
        int width, height, fps;
    } videos[] = {{64, 48, 30}, {1280, 720, 240}, {1920, 1080, 60}, {1920, 1088, 120}};
    TemporaryFolder dir;
    for (const auto& v : videos) {
        VideoEncoder::Settings settings;
        settings.width = v.width;
        settings.height = v.height;
        settings.fps = v.fps;
        settings.sampleRate = 0;
        const std::string path = dir.file("level.mkv");
        VideoEncoder encoder;
        ASSERT_TRUE(encoder.open(path, settings)) << encoder.error();
        std::vector<uint32_t> pixels(static_cast<size_t>(v.width) * v.height, 0xff204060u);
        ASSERT_TRUE(encoder.addFrame(pixels.data())) << encoder.error();
        ASSERT_TRUE(encoder.finish()) << encoder.error();
        const VideoFile file = readVideoFile(path, false);
        const long long blocks =
            static_cast<long long>((v.width + 15) / 16) * ((v.height + 15) / 16);
        bool known = false;
        for (const auto& l : levels) {
            if (l.level != file.level) continue;
            known = true;
            EXPECT_LE(blocks, l.frameBlocks) << v.width << "x" << v.height;
            EXPECT_LE(blocks * v.fps, l.blocksPerSecond) << v.width << "x" << v.height;
        }
        EXPECT_TRUE(known) << "level " << file.level;
    }
}

TEST(VideoEncoder, RefusesUnknownContainersAndUnwritablePlaces) {
    TemporaryFolder dir;
    for (const char* name : {"a.mp4", "a.mov", "a.mkv", "A.MP4", "x.y/a.Mkv", "http://h:1/a.mkv"})
        EXPECT_TRUE(VideoEncoder::knowsFormat(name)) << name;
    // Containers libavformat also writes, but not as promised (the picture
    // and sound of an .avi differ in length, an .flv or .3gp would need
    // other settings): refused by name.
    for (const char* name : {"a.avi", "a.flv", "a.m4v", "a.3gp", "a.txt", "noextension",
                             "a.mp4.partial", "folder.mp4/a", "a.webm", ".mp4x"})
        EXPECT_FALSE(VideoEncoder::knowsFormat(name)) << name;

    VideoEncoder encoder;
    EXPECT_FALSE(encoder.open(dir.file("missing/clip.mp4"), smallSettings()));
    EXPECT_NE(encoder.error().find("cannot write"), std::string::npos) << encoder.error();
    EXPECT_FALSE(encoder.addFrame(nullptr));
    EXPECT_FALSE(pathExists(dir.file("missing")));
}

}  // namespace
