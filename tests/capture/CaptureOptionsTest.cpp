// The capture's command line: defaults, accepted forms and every refusal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "capture/CaptureOptions.h"

namespace {

// The outcome of one parse: whether it succeeded, the error it wrote, and the options as the parse
// left them.
struct Parsed {
    bool ok;
    std::string error;
    CaptureOptions options;
};

// Each call parses into a fresh CaptureOptions, so every case starts from the defaults; ok holds
// parse's own return value.
Parsed parse(std::vector<std::string> arguments) {
    Parsed result;
    result.ok = result.options.parse(arguments, result.error);
    return result;
}

// A lone output name is enough; every other field keeps its default.
TEST(CaptureOptions, DefaultsAreTheWholeShowAtFullHdSixtyFrames) {
    const Parsed p = parse({"out.mp4"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.output, "out.mp4");
    EXPECT_FALSE(p.options.stills);
    EXPECT_EQ(p.options.width, 1920);
    EXPECT_EQ(p.options.height, 1080);
    EXPECT_EQ(p.options.fps, 60);
    EXPECT_EQ(p.options.crf, 18);
    EXPECT_LT(p.options.from, 0);  // the configured start
    EXPECT_DOUBLE_EQ(p.options.to, 99.5);
    // From a configured start of 0: exactly fps × 99.5 frames.
    EXPECT_EQ(p.options.frameCount(0), 5970);
}

// The one word that is not an option or its value becomes the output, wherever it stands among the
// options.
TEST(CaptureOptions, ReadsEveryOptionInAnyOrder) {
    const Parsed p = parse({"--size", "640x360", "--fps", "30", "clip.mkv", "--from", "66.5",
                            "--to", "70", "--crf", "23"});
    ASSERT_TRUE(p.ok) << p.error;
    EXPECT_EQ(p.options.output, "clip.mkv");
    EXPECT_EQ(p.options.width, 640);
    EXPECT_EQ(p.options.height, 360);
    EXPECT_EQ(p.options.fps, 30);
    EXPECT_DOUBLE_EQ(p.options.from, 66.5);
    EXPECT_DOUBLE_EQ(p.options.to, 70);
    EXPECT_EQ(p.options.crf, 23);
    // (70 − 66.5) s × 30 fps = 105 frames.
    EXPECT_EQ(p.options.frameCount(66.5), 105);

    // With --stills the output names a folder, and --every is accepted; the refusals below show
    // --every refused without --stills, and --crf refused with it.
    const Parsed s = parse({"--stills", "review", "--every", "0.5", "--size", "1024x768"});
    ASSERT_TRUE(s.ok) << s.error;
    EXPECT_TRUE(s.options.stills);
    EXPECT_EQ(s.options.output, "review");
    EXPECT_DOUBLE_EQ(s.options.every, 0.5);
}

// Each refusal must return false with a non-empty error that has no line break in it.
TEST(CaptureOptions, RefusesEveryBadArgumentWithOneLine) {
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--size", "1920x1080"},
        {"a.mp4", "b.mp4"},
        {"a.mp4", "--size", "0x1080"},
        {"a.mp4", "--size", "1920x0"},
        {"a.mp4", "--size", "1921x1080"},
        {"a.mp4", "--size", "1920x1081"},
        {"a.mp4", "--size", "8194x1080"},
        {"a.mp4", "--size", "-2x1080"},
        {"a.mp4", "--size", "1920"},
        {"a.mp4", "--size", "wide"},
        {"a.mp4", "--size", "640x480x2"},
        {"a.mp4", "--fps", "0"},
        {"a.mp4", "--fps", "241"},
        {"a.mp4", "--fps", "29.97"},
        {"a.mp4", "--fps", "many"},
        {"a.mp4", "--from", "-1"},
        {"a.mp4", "--from", "99.6"},
        {"a.mp4", "--to", "100"},
        {"a.mp4", "--to", "nan"},
        {"a.mp4", "--from", "soon"},
        {"a.mp4", "--from", "50", "--to", "50"},
        {"a.mp4", "--from", "60", "--to", "50"},
        {"a.mp4", "--crf", "52"},
        {"a.mp4", "--crf", "-1"},
        {"a.mp4", "--crf"},
        {"a.mp4", "--speed", "2"},
        {"--stills", "dir", "--crf", "20"},
        {"a.mp4", "--every", "2"},
        {"--stills", "dir", "--every", "0"},
        {"--stills", "dir", "a.mp4"},
        // Beyond H.264's largest level: the frame, then the blocks a second.
        {"a.mp4", "--size", "8192x8192"},
        {"a.mp4", "--size", "8192x4354"},
        {"a.mp4", "--size", "8192x4352", "--fps", "121"},
        {"a.mp4", "--size", "7680x4320", "--fps", "130"},
    };
    for (const auto& arguments : cases) {
        std::string line;
        // The arguments joined with spaces, so a failing case names itself in the test output.
        for (const std::string& a : arguments) line += a + " ";
        const Parsed p = parse(arguments);
        EXPECT_FALSE(p.ok) << line;
        EXPECT_FALSE(p.error.empty()) << line;
        // A line break in the error would split the program's one-line refusal.
        EXPECT_EQ(p.error.find('\n'), std::string::npos) << line;
    }
}

// Each bound from the refusals, taken just inside: 8192x4352 at 120 fps passes where 4354 rows or
// 121 fps fail, either orientation passes, and stills skip the video size limits.
TEST(CaptureOptions, AcceptsTheLimitsOfEachRange) {
    EXPECT_TRUE(parse({"a.mp4", "--size", "8192x4352", "--fps", "120"}).ok);
    EXPECT_TRUE(parse({"a.mp4", "--size", "4352x8192", "--fps", "120"}).ok);
    EXPECT_TRUE(parse({"a.mp4", "--size", "3840x2160", "--fps", "240"}).ok);
    EXPECT_TRUE(parse({"a.mp4", "--size", "1920x1080", "--fps", "240"}).ok);
    EXPECT_TRUE(parse({"--stills", "dir", "--size", "8192x8192", "--fps", "240"}).ok);
    // The smallest size allowed; odd widths and heights are refused.
    EXPECT_TRUE(parse({"a.mp4", "--size", "2x2"}).ok);
    EXPECT_TRUE(parse({"a.mp4", "--fps", "1"}).ok);
    EXPECT_TRUE(parse({"a.mp4", "--fps", "240"}).ok);
    // The whole show: the earliest start and the latest end together.
    EXPECT_TRUE(parse({"a.mp4", "--from", "0", "--to", "99.5"}).ok);
    // The encoder quality runs from 0 to 51 inclusive.
    EXPECT_TRUE(parse({"a.mp4", "--crf", "0"}).ok);
    EXPECT_TRUE(parse({"a.mp4", "--crf", "51"}).ok);
}

}  // namespace
