#include "tools/music/StereoDelay.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace music {

StereoDelay::StereoDelay(double leftSeconds, double rightSeconds, float feedback, float tone)
    : leftSeconds(leftSeconds), rightSeconds(rightSeconds), feedback(feedback), tone(tone) {}

void StereoDelay::process(const StereoBuffer& send, StereoBuffer& out, float wet) const {
    const int rate = send.sampleRate();
    const size_t leftLength = std::max<size_t>(1, static_cast<size_t>(leftSeconds * rate));
    const size_t rightLength = std::max<size_t>(1, static_cast<size_t>(rightSeconds * rate));
    std::vector<float> leftLine(leftLength, 0.0f), rightLine(rightLength, 0.0f);
    size_t leftPos = 0, rightPos = 0;
    // One-pole lowpass in each loop.
    const float smoothing = std::exp(-6.2831853f * tone / rate);
    float leftTone = 0.0f, rightTone = 0.0f;
    const float* in = send.samples();
    float* target = out.samples();
    for (size_t f = 0; f < send.frames(); ++f) {
        const float leftOut = leftLine[leftPos];
        const float rightOut = rightLine[rightPos];
        leftTone = leftOut + (leftTone - leftOut) * smoothing;
        rightTone = rightOut + (rightTone - rightOut) * smoothing;
        // The left line starts the echo from the whole input; the right one
        // only repeats what the left gave it, which makes the ping-pong.
        leftLine[leftPos] = (in[2 * f] + in[2 * f + 1]) * 0.5f + rightTone * feedback;
        rightLine[rightPos] = leftTone;
        if (++leftPos == leftLength) leftPos = 0;
        if (++rightPos == rightLength) rightPos = 0;
        target[2 * f] += leftOut * wet;
        target[2 * f + 1] += rightOut * wet;
    }
}

}  // namespace music
