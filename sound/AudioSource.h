// Something the mixer can play: a song or a stream that renders interleaved
// stereo float frames at the mix rate, one block at a time, on the audio thread.
#pragma once

#include <cstdint>

class AudioSource {
public:
    virtual ~AudioSource() = default;

    // Writes up to `frames` stereo frames (2 floats each) to `out` and returns how
    // many it wrote; fewer than asked means the source has reached its end.
    virtual int render(float* out, int frames) = 0;

    // True once render has run out of material.
    virtual bool finished() const = 0;

    // Goes back to the beginning. Only called while the source is not playing.
    virtual void rewind() = 0;

    // Moves to sample frame `frame` from the beginning, so that the next render
    // starts with exactly the samples playing through from the beginning would
    // give there. A frame at or past the end leaves nothing to render. Only
    // called while the audio thread does not render the source.
    virtual void seek(int64_t frame) = 0;

    // The sample frame the next render starts at.
    virtual int64_t position() const = 0;
};
