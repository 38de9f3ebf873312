// Frames of a run stepped at a fixed rate from 0 s, counted as whole numbers:
// frame k shows demo time k / rate (the float nearest to it, never a sum of
// steps), and a moment asked for in seconds is the frame nearest to it, a
// moment exactly halfway between two frames being the later one. The show's
// start, its jumps and the capture's range and stills all use this one rule.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace frametime {

// Demo time of frame `frame` at `framesPerSecond` (> 0).
inline float timeOf(int64_t frame, int framesPerSecond) {
    return static_cast<float>(static_cast<double>(frame) / framesPerSecond);
}

// The frame nearest to `seconds` at `framesPerSecond` (> 0); seconds beyond
// a few months either way count as that far.
inline int64_t nearest(double seconds, int framesPerSecond) {
    constexpr double far = 1e7;
    const double clamped = std::isnan(seconds) ? 0.0 : std::clamp(seconds, -far, far);
    return static_cast<int64_t>(std::floor(clamped * framesPerSecond + 0.5));
}

}  // namespace frametime
