// A capture of a range is the whole show's capture cut at that range: the same
// pictures, byte for byte, and the same music, sample for sample, from the
// range's first frame; stills are the same frames whatever the range.
#include "capture/CaptureDemo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "clock/ShowClock.h"
#include "tests/support/TemporaryFolder.h"

namespace {

namespace fs = std::filesystem;

constexpr int shotWidth = 64;
constexpr int shotHeight = 48;
const std::string dataDir = DOZIVI_DATA_DIR;

struct Captured {
    std::vector<std::vector<uint32_t>> pictures;
    std::vector<double> times;
    std::vector<int16_t> music;  // interleaved stereo, as handed to the encoder
};

// The capture at `fps` from `from` for `frames` frames, in a folder of the
// built data whose demo.xml opens with the blob through camera 1.
Captured capture(int fps, double from, int frames) {
    TemporaryFolder folder;
    for (const char* name : {"vorsel.zip", "tulvo3.mp3"})
        fs::create_symlink(dataDir + "/" + name, folder.file(name));
    folder.write("demo.xml",
                 "<demo><init><screen x=\"640\" y=\"480\" fullscreen=\"false\" vsync=\"false\"/>"
                 "</init><stuff start=\"0\"><effect num=\"3\" cam=\"1\"/></stuff></demo>");
    const fs::path previous = fs::current_path();
    fs::current_path(folder.path());
    Captured result;
    {
        std::srand(1);
        CaptureDemo demo;
        EXPECT_TRUE(demo.isConfigured());
        demo.startAt(from);
        demo.capture(
            fps, frames, nullptr,
            [&](int, double time, const std::vector<uint32_t>& pixels) {
                result.pictures.push_back(pixels);
                result.times.push_back(time);
                return true;
            },
            [&](const int16_t* samples, int count) {
                result.music.insert(result.music.end(), samples, samples + 2 * count);
            },
            nullptr);
        demo.run(shotWidth, shotHeight, false, "capture range test", false, true);
        EXPECT_TRUE(demo.completed());
    }
    fs::current_path(previous);
    return result;
}

TEST(CaptureRange, ARangeIsTheWholeCaptureCutThere) {
    if (!fs::exists(dataDir + "/vorsel.zip")) GTEST_SKIP() << "no show data in " << dataDir;
    // 0 to 12 s against 10.5 to 12 s at 60 frames a second: the torus stack
    // comes in at 11.03 s, in the middle of the range.
    const int fps = 60;
    const Captured whole = capture(fps, 0, 720);
    const Captured range = capture(fps, 10.5, 90);
    ASSERT_EQ(whole.pictures.size(), 720u);
    ASSERT_EQ(range.pictures.size(), 90u);
    for (size_t i = 0; i < range.pictures.size(); ++i) {
        SCOPED_TRACE("frame " + std::to_string(630 + i));
        EXPECT_EQ(range.times[i], whole.times[630 + i]);
        EXPECT_TRUE(range.pictures[i] == whole.pictures[630 + i]);
    }
    // The music from 10.5 s (sample 463,050) to 12 s, to the sample.
    const size_t first = 2 * 463050, last = 2 * size_t(12 * ShowClock::mixRate);
    ASSERT_EQ(whole.music.size(), last);
    ASSERT_EQ(range.music.size(), last - first);
    EXPECT_TRUE(
        std::equal(range.music.begin(), range.music.end(), whole.music.begin() + long(first)));
    int loudest = 0;
    for (int16_t s : range.music) loudest = std::max(loudest, std::abs(int(s)));
    EXPECT_GT(loudest, 3000) << "the range has music in it";
}

}  // namespace
