// A tempo-synced ping-pong echo: each channel's repeat feeds the other side,
// darkened a little on every pass. It runs once over a whole send bus.
#pragma once

#include "tools/music/StereoBuffer.h"

namespace music {

class StereoDelay {
public:
    // Delay times in seconds for the left and right lines; feedback below 1;
    // tone: cutoff in Hz of the lowpass inside the loop.
    StereoDelay(double leftSeconds, double rightSeconds, float feedback, float tone);

    void process(const StereoBuffer& send, StereoBuffer& out, float wet) const;

private:
    double leftSeconds;
    double rightSeconds;
    float feedback;
    float tone;
};

}  // namespace music
