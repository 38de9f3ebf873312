// A stereo mix bus of float samples (interleaved left, right) covering the
// whole piece. Instruments add into it; writes outside its length are dropped,
// so a note's tail may run past the end without checks at every call site.
#pragma once

#include <cstddef>
#include <vector>

namespace music {

class StereoBuffer {
public:
    StereoBuffer(int sampleRate, size_t frames);

    int sampleRate() const { return rate; }
    size_t frames() const { return count; }
    // Frame index of a time in seconds, rounded to the nearest frame.
    long frameAt(double seconds) const;

    void add(long frame, float left, float right) {
        if (frame >= 0 && static_cast<size_t>(frame) < count) {
            data[2 * frame] += left;
            data[2 * frame + 1] += right;
        }
    }
    // Adds the whole of another bus of the same length, scaled.
    void mix(const StereoBuffer& other, float gain);

    float left(size_t frame) const { return data[2 * frame]; }
    float right(size_t frame) const { return data[2 * frame + 1]; }
    float* samples() { return data.data(); }
    const float* samples() const { return data.data(); }

private:
    int rate;
    size_t count;
    std::vector<float> data;
};

// Constant-power gains for a pan position from -1 (left) through 0 to 1 (right).
void panGains(float pan, float& left, float& right);

}  // namespace music
