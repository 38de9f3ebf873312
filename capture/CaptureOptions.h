// The command line of dozivi-capture:
//   dozivi-capture OUT.mp4 [--size WxH] [--fps N] [--from S] [--to S] [--crf Q]
//   dozivi-capture --stills DIR [--every S] [--size WxH] [--fps N] [--from S] [--to S]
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

    static constexpr int maxSide = 8192;

    // Reads the arguments after the program name. False, with one line in
    // `error`, for an unknown option, a missing or malformed value, or a value
    // out of range.
    bool parse(const std::vector<std::string>& arguments, std::string& error);

    // Frames from `start` (the resolved from) to `to` at fps: the length times
    // fps, rounded to the nearest whole frame.
    int frameCount(double start) const;
};

extern const char* const captureUsage;

// The show's span as refusals name it: "0 to 99.5 s".
std::string showSpan();
