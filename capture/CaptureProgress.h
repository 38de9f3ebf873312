// The progress line on standard error: frame, demo time, frames per second and
// time left. On a terminal it is redrawn in place a few times a second;
// otherwise one line is written every few seconds.
#pragma once

#include <chrono>
#include <cstdio>

class CaptureProgress {
public:
    CaptureProgress(int totalFrames, std::FILE* stream);

    // Frame `frame` (counting from 0) showing demo time `time` is done.
    void update(int frame, double time);
    // Ends an in-place line; the caller then writes its own.
    void end();

    double elapsedSeconds() const;

private:
    void print(int frame, double time);

    using Clock = std::chrono::steady_clock;
    int total;
    std::FILE* stream;
    bool terminal;
    Clock::time_point started;
    Clock::time_point lastPrint;
    bool printedInPlace = false;
};
