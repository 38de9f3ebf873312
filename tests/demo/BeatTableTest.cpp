// The beat of the reference run as the table keeps it, against beat-trace's
// stepped offline mix through the sound system: the same sums, energies and
// beats to the bit, for the show's music and at another frame rate, however
// the table is walked.
#include "demo/BeatTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "sound/SpectrumTrace.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/trace/BeatTrace.h"

namespace {

constexpr int rate = 44100;

std::vector<uint8_t> showMusic() {
    const std::string path = std::string(DOZIVI_DATA_DIR) + "/tulvo3.mp3";
    std::ifstream in(path, std::ios::binary);
    return in ? readFileBytes(path) : std::vector<uint8_t>();
}

// A second of a rising tone with a click every 0.25 s, made by lame.
std::vector<uint8_t> clicks(const TemporaryFolder& folder) {
    const std::string script =
        "import math, struct, wave\n"
        "w = wave.open('clicks.wav', 'wb'); w.setnchannels(1); w.setsampwidth(2)\n"
        "w.setframerate(44100)\n"
        "s = [0.3 * math.sin(2 * math.pi * (200 + 300 * n / 44100) * n / 44100)"
        " + (0.6 if n % 11025 < 200 and n % 7 < 3 else 0) for n in range(44100)]\n"
        "w.writeframes(b''.join(struct.pack('<h', int(v * 32767)) for v in s))\n";
    folder.write("clicks.py", script);
    if (!folder.run("python3 clicks.py && lame --quiet -b 128 clicks.wav clicks.mp3")) return {};
    return readFileBytes(folder.file("clicks.mp3"));
}

void expectTheTrace(const std::vector<uint8_t>& music, int fps, int frames) {
    BeatTrace trace(fps);
    ASSERT_TRUE(trace.play(music, "music"));
    BeatTable table(SpectrumTrace::open(music.data(), music.size(), rate), fps, rate);
    EXPECT_EQ(table.sumAt(0), 0.0f) << "frame 0 reads nothing mixed yet";
    EXPECT_EQ(table.beatAfter(0).energy, 0.0f);
    // The trace's lines are the frames after the first.
    for (int k = 1; k <= frames; ++k) {
        const BeatTraceFrame expected = trace.next();
        const ShowBeat beat = table.beatAfter(k);
        ASSERT_EQ(table.sumAt(k), expected.sum) << "frame " << k;
        ASSERT_EQ(beat.energy, expected.energy) << "frame " << k;
        ASSERT_EQ(beat.beat, expected.beat) << "frame " << k;
    }
}

TEST(BeatTable, IsTheBeatOfTheSteppedOfflineMix) {
    TemporaryFolder folder;
    const std::vector<uint8_t> music = clicks(folder);
    ASSERT_FALSE(music.empty()) << "python3 or lame failed";
    expectTheTrace(music, 60, 70);
    expectTheTrace(music, 25, 30);
}

TEST(BeatTable, IsTheBeatOfTheSteppedOfflineMixOverTheWholeShow) {
    const std::vector<uint8_t> music = showMusic();
    if (music.empty()) GTEST_SKIP() << "the show's tulvo3.mp3 has not been built";
    expectTheTrace(music, 60, 5970);
}

TEST(BeatTable, JumpsBackAndForthReadTheSameFrames) {
    TemporaryFolder folder;
    const std::vector<uint8_t> music = clicks(folder);
    ASSERT_FALSE(music.empty()) << "python3 or lame failed";
    BeatTable walked(SpectrumTrace::open(music.data(), music.size(), rate), 60, rate);
    BeatTable jumped(SpectrumTrace::open(music.data(), music.size(), rate), 60, rate);
    std::vector<float> energies;
    for (int k = 0; k <= 80; ++k) energies.push_back(walked.beatAfter(k).energy);
    for (int k : {50, 3, 80, 0, 49, 51}) EXPECT_EQ(jumped.beatAfter(k).energy, energies[k]) << k;
    EXPECT_EQ(walked.musicFrame(1), 735);
    EXPECT_EQ(walked.musicFrame(7), 5145);

    BeatTable silent(nullptr, 60, rate);
    EXPECT_EQ(silent.beatAfter(100).energy, 0.0f) << "no music reads silence";
}

}  // namespace
