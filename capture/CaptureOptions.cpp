// Argument parsing for dozivi-capture: every value is checked here, before the
// program opens a window or touches the output.
#include "capture/CaptureOptions.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "clock/FrameTime.h"
#include "demo/CommandLine.h"

// Laid out as help2man reads it: the man page is made from this.
const char* const captureUsage =
    "Usage: dozivi-capture OUT.mp4 [--size WxH] [--fps N] [--from S] [--to S] [--crf Q] "
    "[--data DIR]\n"
    "  or:  dozivi-capture --stills DIR [--every S] [--size WxH] [--fps N] [--from S] "
    "[--to S] [--data DIR]\n"
    "\n"
    "Steps the show frame by frame, off-screen, into a video file with its music\n"
    "(H.264 and AAC in .mp4, .mkv or .mov) or into PNG stills with contact sheets.\n"
    "\n"
    "Options:\n"
    "  --stills DIR  PNG stills and contact sheets of twenty into DIR instead of a video\n"
    "  --every S     seconds of demo time between stills (1 by default)\n"
    "  --size WxH    the picture's size, even sides from 2 to 8192 (1920x1080 by default)\n"
    "  --fps N       frames a second, 1 to 240 (60 by default)\n"
    "  --from S      the first second captured (the configured start by default)\n"
    "  --to S        the second the capture ends at (the show's end, 99.5, by default)\n"
    "  --crf Q       the video's quality, 0 (lossless) to 51 (18 by default)\n"
    "  --data DIR    the folder holding demo.xml, vorsel.zip and tulvo3.mp3\n"
    "  --help        print this and end\n"
    "\n"
    "Files:\n"
    "Without --data the show's data is looked for in the working directory, then\n"
    "in the installed data folder, then in the build tree. OUT.mp4 and DIR are\n"
    "the working directory's.\n";

namespace {

// Parses a base-10 whole number. It refuses trailing text ("12x"), overflow (strtol sets ERANGE),
// and a leading space or '+', which strtol would skip or accept; only a digit or '-' may start the
// value.
bool readInt(const std::string& text, long& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    // strtol sets errno only on failure, so it is cleared first; otherwise a leftover ERANGE would
    // refuse good input.
    errno = 0;
    out = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && *end == '\0' &&
           (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-');
}

// Takes whatever strtod reads in full, including exponents. "inf" and "nan" parse but fail
// isfinite, and overflow fails through ERANGE.
bool readNumber(const std::string& text, double& out) {
    // Needed here: on "" strtod leaves end at the terminating '\0', so the empty string would pass
    // as 0.
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    return errno == 0 && *end == '\0' && std::isfinite(out);
}

// The show's end as the messages write it.
std::string showEndText() {
    char text[16];
    // %g drops trailing zeros, so a show end of 99.5 is written "99.5", not "99.500000".
    std::snprintf(text, sizeof text, "%g", static_cast<double>(timeline::showEnd));
    return text;
}

// Splits at the first lowercase 'x'. "1920x1080" gives 1920 and 1080. "1920X1080" and "1920x"
// fail, and "1920x10x8" fails because "10x8" has trailing text.
bool readSize(const std::string& text, long& width, long& height) {
    const size_t x = text.find('x');
    if (x == std::string::npos) return false;
    return readInt(text.substr(0, x), width) && readInt(text.substr(x + 1), height);
}

}  // namespace

// One pass over the arguments: an option that takes a value consumes the next argument, and a
// later use of an option overrides an earlier one. Combinations are checked only after the loop,
// so they hold whatever the order. --help returns at once, leaving the rest unread and error
// untouched.
bool CaptureOptions::parse(const std::vector<std::string>& arguments, std::string& error) {
    bool sawFrom = false;
    bool sawEvery = false;
    bool sawCrf = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            help = true;
            return true;
        }
        // Anything not starting with "--" is the output, including "-" and "-5"; only "-h" is
        // caught above.
        if (argument.size() < 2 || argument.compare(0, 2, "--") != 0) {
            // Also refuses a bare name after --stills, since --stills fills output too.
            if (!output.empty()) {
                error = "more than one output given (" + quotedArgument(output) + " and " +
                        quotedArgument(argument) + ")";
                return false;
            }
            output = argument;
            continue;
        }
        const bool takesValue = argument == "--size" || argument == "--fps" ||
                                argument == "--from" || argument == "--to" || argument == "--crf" ||
                                argument == "--every" || argument == "--stills" ||
                                argument == "--data";
        if (!takesValue) {
            error = "unknown option " + quotedArgument(argument);
            return false;
        }
        if (i + 1 >= arguments.size()) {
            error = argument + " needs a value";
            return false;
        }
        // The value is taken as given, even if it starts with "--": "--from --to" reads "--to" as
        // seconds and fails there.
        const std::string& value = arguments[++i];
        long a = 0;
        long b = 0;
        double number = 0;
        if (argument == "--data") {
            if (value.empty()) {
                error = "--data wants a folder";
                return false;
            }
            // Only emptiness is checked; whether the folder exists is not tested here.
            dataFolder = value;
        } else if (argument == "--stills") {
            if (!output.empty()) {
                error = "more than one output given (" + quotedArgument(output) + " and " +
                        quotedArgument(value) + ")";
                return false;
            }
            stills = true;
            output = value;
        } else if (argument == "--size") {
            if (!readSize(value, a, b)) {
                error = "--size wants WIDTHxHEIGHT, not " + quotedArgument(value);
                return false;
            }
            // Refuses zero, negative, over 8192 or odd sides: 1921x1080 and 0x1080 both fail.
            if (a <= 0 || b <= 0 || a > maxSide || b > maxSide || a % 2 || b % 2) {
                error = "--size " + value + " is not a size of even sides from 2 to 8192";
                return false;
            }
            // The range check above keeps both values within int.
            width = static_cast<int>(a);
            height = static_cast<int>(b);
        } else if (argument == "--fps") {
            if (!readInt(value, a) || a < 1 || a > 240) {
                error = "--fps wants a whole number from 1 to 240, not " + quotedArgument(value);
                return false;
            }
            fps = static_cast<int>(a);
        } else if (argument == "--crf") {
            if (!readInt(value, a) || a < 0 || a > 51) {
                error = "--crf wants a whole number from 0 to 51, not " + quotedArgument(value);
                return false;
            }
            crf = static_cast<int>(a);
            // Recorded so --crf with --stills can be refused after the loop, whichever came first.
            sawCrf = true;
        } else {
            // --every, --from and --to share the seconds parser.
            if (!readNumber(value, number)) {
                error = argument + " wants seconds, not " + quotedArgument(value);
                return false;
            }
            if (argument == "--every") {
                // --every must be above 0 and at most the show's end.
                if (!(number > 0) || number > timeline::showEnd) {
                    error = "--every wants seconds above 0 and at most " + showEndText() +
                            ", not " + quotedArgument(value);
                    return false;
                }
                every = number;
                sawEvery = true;
            } else if (number < 0 || number > timeline::showEnd) {
                error = argument + " " + value + " is outside the show (" + showSpan() + ")";
                return false;
            } else if (argument == "--from") {
                from = number;
                sawFrom = true;
            } else {
                to = number;
            }
        }
    }
    if (output.empty()) {
        error = "no output given";
        return false;
    }
    if (stills && sawCrf) {
        error = "--crf is for video, not --stills";
        return false;
    }
    if (!stills && sawEvery) {
        error = "--every is for --stills";
        return false;
    }
    // Checked only when --from was given; otherwise the start is the configured one and is not
    // compared with --to here. "--from 10 --to 10" is refused.
    if (sawFrom && !(to > from)) {
        error = "the range is empty (--from must be before --to)";
        return false;
    }
    // The frame's 16x16 blocks, rounding each side up. 1920x1080 gives 120 × 68 = 8160 blocks,
    // 8160 × 60 = 489600 a second at 60 fps, and both are within the limits.
    const long long blocks = static_cast<long long>((width + 15) / 16) * ((height + 15) / 16);
    // Stills are not H.264, so the block limits apply only to video.
    if (!stills && blocks > maxFrameBlocks) {
        error = "--size " + std::to_string(width) + "x" + std::to_string(height) +
                " is more than an H.264 frame may hold (" + std::to_string(maxFrameBlocks) +
                " blocks of 16x16, such as 8192x4352)";
        return false;
    }
    // Computed in long long. 8192x4352 is 512 × 272 = 139264 blocks, so at 120 fps it reaches
    // 16711680 exactly and passes, while 121 fps is refused.
    if (!stills && blocks * fps > maxBlocksPerSecond) {
        error = "--size " + std::to_string(width) + "x" + std::to_string(height) + " at --fps " +
                std::to_string(fps) + " is more than H.264 allows a second (" +
                std::to_string(maxBlocksPerSecond) + " blocks of 16x16, such as 8192x4352 at " +
                "120 fps)";
        return false;
    }
    return true;
}

long long CaptureOptions::firstFrame(double start) const { return frametime::nearest(start, fps); }

// The frame nearest `to` minus the first frame. With frames at k / fps from 0 s, fps 60, start 10
// and to 12 give 720 − 600 = 120 frames, and frame 720 is left out.
int CaptureOptions::frameCount(double start) const {
    return static_cast<int>(frametime::nearest(to, fps) - firstFrame(start));
}

std::string showSpan() { return "0 to " + showEndText() + " s"; }
