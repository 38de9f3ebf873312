/*
 * Implements rounding from time to frame, mixing of whole buses and constant-power panning.
 */
#include "tools/music/StereoBuffer.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "math/Pi.h"

namespace music {

StereoBuffer::StereoBuffer(int sampleRate, size_t frames)
    : rate(sampleRate), count(frames), data(2 * frames, 0.0f) {}

// Rounds half up: 1.5 s at 44100 Hz is frame 66150.
long StereoBuffer::frameAt(double seconds) const {
    return static_cast<long>(std::floor(seconds * rate + 0.5));
}

void StereoBuffer::mix(const StereoBuffer& other, float gain) {
    assert(other.count == count);
    const float* from = other.samples();
    for (size_t i = 0; i < 2 * count; ++i) data[i] += gain * from[i];
}

void panGains(float pan, float& left, float& right) {
    // Pan from -1 to 1 maps to an angle from 0 to pi/2; at the centre each gain is cos(pi/4) *
    // sqrt(2) = 1, and at hard left the left gain is sqrt(2).
    const float angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0f) * 0.25f * pi<float>;
    left = std::cos(angle) * 1.41421356f;
    right = std::sin(angle) * 1.41421356f;
}

}  // namespace music
