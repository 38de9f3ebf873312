// The command line of dozivi-capture:
//   dozivi-capture OUT.mp4 [--size WxH] [--fps N] [--from S] [--to S] [--crf Q] [--data DIR]
//   dozivi-capture --stills DIR [--every S] [--size WxH] [--fps N] [--from S] [--to S]
//                  [--data DIR]
#pragma once

#include <string>
#include <vector>

#include "demo/Timeline.h"

struct CaptureOptions {
    std::string output;  // the video file, or the stills' folder
    bool stills = false;
    int width = 1920;
    int height = 1080;
    int fps = timeline::beatFrameRate;
    double from = -1;  // below 0: the configured start
    double to = timeline::showEnd;
    int crf = 18;
    double every = 1;  // seconds of demo time between stills
    bool help = false;
    std::string dataFolder;  // --data's folder; "" to look for it

    // H.264's largest levels (6 to 6.2): a frame of at most this many 16x16
    // blocks, and at most this many blocks a second. A video beyond them could
    // not be tagged with a level it keeps to, so it is refused.
    static constexpr long long maxFrameBlocks = 139264;        // 8192x4352, 4352x8192
    static constexpr long long maxBlocksPerSecond = 16711680;  // 8192x4352 at 120 fps
    static constexpr int maxSide = 8192;

    // Reads the arguments after the program name. False, with one line in
    // `error`, for an unknown option, a missing or malformed value, or a value
    // out of range.
    bool parse(const std::vector<std::string>& arguments, std::string& error);

    // A capture's frames are the whole show's stepped at fps, numbered from 0
    // at 0 s: the range runs from the frame nearest `start` (the resolved from)
    // up to the one nearest `to`, which it leaves out.
    long long firstFrame(double start) const;
    int frameCount(double start) const;
};

extern const char* const captureUsage;

// The show's span as refusals name it: "0 to 99.5 s".
std::string showSpan();
