// The show's beat traced offline: a synthetic signal whose clicks the beat
// must follow, the built music on the scale the show is tuned for, and the
// program's refusals of bad input.
#include "tools/trace/BeatTrace.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "demo/Timeline.h"
#include "tests/support/FileBytes.h"
#include "tests/support/TemporaryFolder.h"
#include "tools/Random.h"
#include "tools/music/MusicComposer.h"

namespace {

constexpr int rate = 44100;

// Writes the value little-endian, low byte first, as the WAV format requires.
void put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Builds a canonical 44-byte-header PCM WAV. The RIFF size counts everything after its own field:
// the 36 header bytes that follow plus the data.
std::vector<uint8_t> monoWav(const std::vector<float>& samples) {
    std::vector<uint8_t> wav = {'R', 'I', 'F', 'F'};
    const uint32_t dataBytes = static_cast<uint32_t>(2 * samples.size());
    put(wav, 36 + dataBytes, 4);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(wav, 16, 4);
    put(wav, 1, 2);  // PCM
    put(wav, 1, 2);  // mono
    put(wav, rate, 4);
    // Byte rate is rate × 2, since mono 16-bit frames take two bytes; the next two fields are
    // block align 2 and 16 bits per sample.
    put(wav, 2 * rate, 4);
    put(wav, 2, 2);
    put(wav, 16, 2);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    put(wav, dataBytes, 4);
    for (float s : samples)
        put(wav, static_cast<uint16_t>(static_cast<int16_t>(std::lround(s * 32767.0f))), 2);
    return wav;
}

// Clicks on a grid of `spacing` seconds from `first` on, over a quiet pad: a
// D minor chord of sines at -40 dBFS each. Every click is a 4 ms burst of
// white noise, which fills every band the show samples.
std::vector<float> clicksOverPad(double seconds, double first, double spacing) {
    std::vector<float> samples(static_cast<size_t>(seconds * rate));
    const double pad[3] = {293.66, 349.23, 440.0};
    for (size_t n = 0; n < samples.size(); ++n) {
        double value = 0;
        // Each sine has amplitude 0.01, which is -40 dBFS.
        for (double f : pad) value += 0.01 * std::sin(2 * 3.141592653589793 * f * n / rate);
        samples[n] = static_cast<float>(value);
    }
    Random noise(7);
    // Clicks stop one spacing before the end, so every click has a full interval after it and its
    // 176-sample burst stays inside the buffer.
    for (double t = first; t < seconds - spacing; t += spacing) {
        const size_t start = static_cast<size_t>(t * rate);
        for (size_t i = 0; i < static_cast<size_t>(0.004 * rate); ++i)
            samples[start + i] += 0.5f * noise.white() * std::exp(-static_cast<float>(i) / 80.0f);
    }
    return samples;
}

// Collects frames until one ends after `to`; that frame is not kept. When bands is given, it
// receives BeatTrace::bandCount values per kept frame, in frame order.
std::vector<BeatTraceFrame> traceAll(const std::vector<uint8_t>& mp3, double to, int fps = 60,
                                     std::vector<float>* bands = nullptr) {
    BeatTrace trace(fps);
    std::vector<BeatTraceFrame> frames;
    // If the trace refuses the file, the result is empty, and the callers' size checks then fail.
    if (!trace.play(mp3, "music.mp3")) return frames;
    for (;;) {
        const BeatTraceFrame frame = trace.next();
        if (frame.time > to) break;
        frames.push_back(frame);
        if (bands) bands->insert(bands->end(), trace.bands(), trace.bands() + BeatTrace::bandCount);
    }
    return frames;
}

TEST(BeatTrace, TheBeatPeaksSoonAfterEveryClickOverAQuietPad) {
    TemporaryFolder folder;
    const double first = 1.0, spacing = 0.5, length = 8.0;
    folder.write("clicks.wav", monoWav(clicksOverPad(length, first, spacing)));
    ASSERT_TRUE(folder.run("lame --quiet -b 192 clicks.wav clicks.mp3")) << "lame failed";
    const std::vector<BeatTraceFrame> frames =
        traceAll(readFileBytes(folder.file("clicks.mp3")), length);
    // Eight seconds at 60 fps gives 480 frames.
    ASSERT_GT(frames.size(), 400u);

    int clicks = 0;
    for (double click = first; click < length - spacing; click += spacing, ++clicks) {
        const BeatTraceFrame* peak = nullptr;
        float low = 1e9f;
        for (const BeatTraceFrame& f : frames) {
            if (f.time < click || f.time >= click + spacing) continue;
            // Within each click's interval, this keeps the frame with the highest beat and tracks
            // the lowest beat.
            if (!peak || f.beat > peak->beat) peak = &f;
            low = std::min(low, f.beat);
        }
        ASSERT_NE(peak, nullptr);
        EXPECT_LE(peak->time - click, 0.15) << "click at " << click;
        // The peak must exceed four times the interval's minimum, so the beat has to decay before
        // the next click.
        EXPECT_GT(peak->beat, 4 * low) << "the beat falls back between clicks, click at " << click;
    }
    // Clicks fall at 1.0, 1.5, …, 7.0, which makes 13; stepping by 0.5 is exact in binary, so no
    // click is lost to rounding.
    EXPECT_EQ(clicks, 13);
    // Before the first click the pad alone barely moves it.
    for (const BeatTraceFrame& f : frames) {
        if (f.time < first) {
            EXPECT_LT(f.beat, 1e-3f) << f.time;
        }
    }
}

TEST(BeatTrace, TwoRunsGiveTheSameFramesAndTheFrameTimeIsTheShows) {
    TemporaryFolder folder;
    folder.write("clicks.wav", monoWav(clicksOverPad(3.0, 0.5, 0.4)));
    ASSERT_TRUE(folder.run("lame --quiet -b 128 clicks.wav clicks.mp3"));
    const std::vector<uint8_t> mp3 = readFileBytes(folder.file("clicks.mp3"));
    const std::vector<BeatTraceFrame> a = traceAll(mp3, 3.0), b = traceAll(mp3, 3.0);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].time, b[i].time);
        EXPECT_EQ(a[i].sum, b[i].sum);
        EXPECT_EQ(a[i].beat, b[i].beat);
        // The show's recurrence at 60 frames per second.
        const float before = i ? a[i - 1].energy : 0.0f;
        // energy is a running average with weight 1/16 on 2·sum²/60; the test checks this
        // recurrence only at 60 fps.
        EXPECT_FLOAT_EQ(a[i].energy,
                        (2 * a[i].sum * a[i].sum * (1.0f / 60) + 15 * before) * 0.0625f);
        // beat is energy² / 4.
        EXPECT_FLOAT_EQ(a[i].beat, a[i].energy * a[i].energy * 0.25f);
    }
    const std::vector<BeatTraceFrame> slow = traceAll(mp3, 3.0, 25);
    // At 25 fps, three seconds give 75 frames, and the last one, ending at 3.0 s, is kept because
    // traceAll drops only frames later than `to`.
    ASSERT_EQ(slow.size(), 75u);
    EXPECT_NEAR(slow.back().time, 3.0f, 1e-4f);
}

// The show's music on the analyser's scale: the torus scene's zoom swings
// well but never past where 201 - 80 sin(2.5 beat) turns back, the rest of the
// show stays in range, and the bands are seldom capped.
TEST(BeatTrace, TheBuiltMusicMovesTheShowWithinItsRange) {
    const std::vector<uint8_t> mp3 = readFileBytes(std::string(DOZIVI_DATA_DIR) + "/tulvo3.mp3");
    if (mp3.empty()) GTEST_SKIP() << "no built music in " << DOZIVI_DATA_DIR;
    std::vector<float> bands;
    const std::vector<BeatTraceFrame> frames = traceAll(mp3, timeline::showEnd, 60, &bands);
    // At 60 fps, 5900 frames cover more than 98 s.
    ASSERT_GT(frames.size(), 5900u);
    float torusPeak = 0, showPeak = 0;
    for (const BeatTraceFrame& f : frames) {
        showPeak = std::max(showPeak, f.beat);
        // The torus window is half-open, (torusStackStart, objectFanStart], matching the
        // comparison here.
        if (f.time > timeline::torusStackStart && f.time <= timeline::objectFanStart)
            torusPeak = std::max(torusPeak, f.beat);
    }
    EXPECT_GE(torusPeak, 0.3f);
    EXPECT_LE(torusPeak, 0.6f);
    EXPECT_LT(showPeak, 1.5f);
    // A band value equal to exactly 1.0 counts as capped.
    const auto capped = std::count(bands.begin(), bands.end(), 1.0f);
    EXPECT_LE(static_cast<double>(capped) / bands.size(), 0.02);
    std::printf("torus peak %.3f, show peak %.3f, %.2f %% of band values capped\n", torusPeak,
                showPeak, 100.0 * capped / bands.size());
}

// The built music's kicks drive the beat in every groove: between one kick and
// the next the beat swings by at least half its mean (the median over the
// kicks), and it peaks within 0.15 s after at least 80 % of the kicks. The
// cue hits meet their pictures within 20 ms.
TEST(BeatTrace, TheBuiltMusicsKicksDriveTheBeat) {
    const std::vector<uint8_t> mp3 = readFileBytes(std::string(DOZIVI_DATA_DIR) + "/tulvo3.mp3");
    if (mp3.empty()) GTEST_SKIP() << "no built music in " << DOZIVI_DATA_DIR;
    const std::vector<BeatTraceFrame> frames = traceAll(mp3, timeline::showEnd);
    const MusicTimes times = musicTimes();
    struct Section {
        const char* what;
        double from, to;
    };
    for (const Section& section : {Section{"entry", 11.03, 24.0}, Section{"groove", 24.0, 58.0},
                                   Section{"closing", 81.0, 97.0}}) {
        std::vector<double> kicks;
        for (double k : times.kicks)
            if (k >= section.from && k < section.to) kicks.push_back(k);
        ASSERT_GT(kicks.size(), 20u) << section.what;
        std::vector<double> swings;
        int onTime = 0;
        for (size_t i = 0; i + 1 < kicks.size(); ++i) {
            // Kick pairs more than 0.6 s apart are left out, so only consecutive kicks are
            // measured.
            if (kicks[i + 1] - kicks[i] > 0.6) continue;  // a gap in the pattern
            float low = 1e9f, high = 0, peakTime = 0;
            double sum = 0;
            int count = 0;
            for (const BeatTraceFrame& f : frames) {
                if (f.time < kicks[i] || f.time >= kicks[i + 1]) continue;
                if (f.beat > high) {
                    high = f.beat;
                    peakTime = f.time;
                }
                low = std::min(low, f.beat);
                sum += f.beat;
                ++count;
            }
            ASSERT_GT(count, 0);
            // The swing is relative to the interval's mean beat: low 0.1, high 0.4 and mean 0.2
            // give 1.5.
            swings.push_back((high - low) / (sum / count));
            // peakTime stays 0 when no frame in the interval beats 0, which makes the difference
            // negative and counts the kick as on time.
            onTime += peakTime - kicks[i] <= 0.15;
        }
        std::sort(swings.begin(), swings.end());
        // For an even count this takes the upper of the two middle values.
        const double median = swings[swings.size() / 2];
        const double share = static_cast<double>(onTime) / swings.size();
        EXPECT_GE(median, 0.5) << section.what;
        EXPECT_GE(share, 0.8) << section.what;
        std::printf("%s: %zu kicks, median swing %.2f of the mean, %.0f %% peak within 0.15 s\n",
                    section.what, swings.size(), median, 100 * share);
    }
    int cues = 0;
    for (const MusicCue& cue : times.cues) {
        // Only the text flash, build and closing drums cues are checked; six of them are expected
        // in all.
        if (cue.what != "text flash" && cue.what != "build" && cue.what != "closing drums")
            continue;
        EXPECT_LE(std::fabs(cue.sound - cue.picture), 0.02) << cue.what << " at " << cue.picture;
        ++cues;
    }
    EXPECT_EQ(cues, 6);
}

struct Refusal {
    const char* what;
    std::string arguments;
};

// This lets gtest name each parameter by its description in test output.
void PrintTo(const Refusal& r, std::ostream* out) { *out << r.what; }

class BeatTraceRefuses : public testing::TestWithParam<Refusal> {};

// Each bad input gets one line on standard error, nothing on standard output
// and status 1.
TEST_P(BeatTraceRefuses, WithOneLineAndStatusOne) {
    TemporaryFolder folder;
    // A 5000-byte file of one repeated byte, which the program must refuse as noise.
    folder.write("noise.mp3", std::vector<uint8_t>(5000, 0x5A));
    folder.write("empty.mp3", std::vector<uint8_t>());
    // Writing a file inside "folder" creates the directory that the "a folder" case passes.
    folder.write("folder/inside", std::vector<uint8_t>(1, 0));
    folder.write("demo.xml", std::string("<demo><screen width=\"640\"/></demo>\n"));
    folder.write("clicks.wav", monoWav(clicksOverPad(1.0, 0.2, 0.3)));
    // Without -b, lame uses its default bitrate.
    ASSERT_TRUE(folder.run("lame --quiet clicks.wav good.mp3"));
    // A named pipe nobody writes to, and a sparse file past the music's limit.
    ASSERT_TRUE(folder.run("mkfifo pipe.mp3 && truncate -s 65M large.mp3"));
    // timeout kills a run that blocks, for example on opening the unwritten pipe; the run then
    // exits with timeout's own status, so the status-1 check fails instead of hanging the suite.
    const std::string command = std::string("cd '") + folder.path() + "' && timeout 20 '" +
                                BEAT_TRACE_PROGRAM + "' " + GetParam().arguments +
                                " >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    // WIFEXITED above rules out death by a signal before the status is read.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_TRUE(readFileBytes(folder.file("out.txt")).empty());
    const std::vector<uint8_t> err = readFileBytes(folder.file("err.txt"));
    ASSERT_FALSE(err.empty());
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << std::string(err.begin(), err.end());
    EXPECT_EQ(std::string(err.begin(), err.begin() + 12), "beat-trace: ");
}

// Twenty-one bad inputs, each run as its own test through the program binary.
INSTANTIATE_TEST_SUITE_P(
    BadInput, BeatTraceRefuses,
    testing::Values(Refusal{"no file", ""}, Refusal{"missing file", "missing.mp3"},
                    Refusal{"a folder", "folder"}, Refusal{"an empty file", "empty.mp3"},
                    Refusal{"noise", "noise.mp3"}, Refusal{"a text file", "demo.xml"},
                    Refusal{"zero fps", "good.mp3 --fps 0"},
                    Refusal{"negative fps", "good.mp3 --fps -30"},
                    Refusal{"fractional fps", "good.mp3 --fps 29.97"},
                    Refusal{"fps not a number", "good.mp3 --fps sixty"},
                    Refusal{"fps without value", "good.mp3 --fps"},
                    Refusal{"a named pipe", "pipe.mp3"}, Refusal{"a device", "/dev/zero"},
                    Refusal{"a file over the music's 64 MiB", "large.mp3"},
                    Refusal{"empty range", "good.mp3 --from 5 --to 5"},
                    Refusal{"a range holding no frame", "good.mp3 --to 1e-300"},
                    Refusal{"a range between two frames", "good.mp3 --from 1.001 --to 1.002"},
                    Refusal{"reversed range", "good.mp3 --from 5 --to 2"},
                    Refusal{"negative start", "good.mp3 --from -1"},
                    Refusal{"unknown option", "good.mp3 --speed 2"},
                    Refusal{"two files", "good.mp3 good.mp3"}));

TEST(BeatTraceProgram, PrintsOneLinePerFrameInTheRange) {
    TemporaryFolder folder;
    folder.write("clicks.wav", monoWav(clicksOverPad(2.0, 0.2, 0.3)));
    ASSERT_TRUE(folder.run("lame --quiet clicks.wav good.mp3"));
    auto lines = [&](const std::string& arguments) {
        const std::string command = std::string("cd '") + folder.path() + "' && '" +
                                    BEAT_TRACE_PROGRAM + "' good.mp3 " + arguments + " >out.txt";
        EXPECT_EQ(std::system(command.c_str()), 0) << arguments;
        const std::vector<uint8_t> out = readFileBytes(folder.file("out.txt"));
        std::vector<std::string> result;
        std::string line;
        for (uint8_t c : out) {
            if (c == '\n') {
                result.push_back(line);
                line.clear();
            } else {
                line += static_cast<char>(c);
            }
        }
        return result;
    };
    // At 60 fps, frames ending at 1/60 … 2.0 s give 120 lines; the extra 0.005 keeps the 120th
    // frame if its time rounds slightly above 2.
    const std::vector<std::string> whole = lines("--to 2.005");
    ASSERT_EQ(whole.size(), 120u);
    // The first frame ends at 1/60 s, which prints as 0.0167 at four decimals.
    EXPECT_EQ(whole[0].substr(0, 7), "0.0167 ");
    // A range prints the same lines as the whole run: the beat is always
    // followed from the start of the music.
    const std::vector<std::string> part = lines("--from 0.995 --to 1.495");
    ASSERT_EQ(part.size(), 30u);
    // The range keeps frames ending at 60/60 = 1.0 (index 59) through 89/60 ≈ 1.4833 (index 88);
    // 90/60 = 1.5 is past 1.495, which leaves 30 lines.
    EXPECT_EQ(part.front(), whole[59]);
    EXPECT_EQ(part.back(), whole[88]);
    EXPECT_EQ(lines("--fps 30 --to 2.005").size(), 60u);

    // At any rate the printed times are the music's: frame k ends at k / fps.
    const std::vector<std::string> fast = lines("--fps 1000");
    // Without --to, the test expects 99500 lines at 1000 fps, through 99.5 s, even though this
    // clip is two seconds long.
    ASSERT_EQ(fast.size(), 99500u);
    // Stepping by 997 checks about a hundred lines spread over the whole run.
    for (size_t k = 0; k < fast.size(); k += 997) {
        char expected[16];
        // Line k is frame k + 1, so its time is (k + 1) / 1000 at four decimals.
        std::snprintf(expected, sizeof expected, "%.4f ", static_cast<double>(k + 1) / 1000);
        ASSERT_EQ(fast[k].substr(0, std::strlen(expected)), expected) << k;
    }
    EXPECT_EQ(fast.back().substr(0, 8), "99.5000 ");
}

}  // namespace
