// An MPEG audio stream (MP3 and its layer I/II siblings) decoded by libmpg123
// from bytes in memory, a little at a time as it plays, always as stereo float
// at the mix rate.
#pragma once

#include "sound/AudioSource.h"

#include <cstddef>
#include <cstdint>
#include <memory>

struct mpg123_handle_struct;

class MpegStream : public AudioSource {
public:
    // Null when no MPEG audio frame can be found at the start of the bytes.
    // The bytes are NOT copied: they must stay valid until the stream is
    // destroyed.
    static std::unique_ptr<MpegStream> open(const void* data, size_t size, int mixRate);
    ~MpegStream() override;
    MpegStream(const MpegStream&) = delete;
    MpegStream& operator=(const MpegStream&) = delete;

    int render(float* out, int frames) override;
    bool finished() const override { return ended; }
    void rewind() override;
    // By default plays from the beginning to the frame and drops what comes
    // before it, which takes as long as decoding that stretch (about a quarter
    // of a second for a hundred seconds) and is exact. With quick seeks a fresh
    // decoder jumps there directly in a millisecond or two: it lands on the
    // same frame, but depending on the file and on where the jump lands its
    // samples can differ from playing through in the last bit of a float.
    void seek(int64_t frame) override;
    int64_t position() const override { return rendered; }
    void setQuickSeeks(bool quick) { quickSeeks = quick; }

    // Input handed to the decoder per refill; bounds what it holds in memory.
    static constexpr size_t feedChunk = 16 * 1024;

private:
    MpegStream(mpg123_handle_struct* handle, const uint8_t* data, size_t size);
    bool startDecoding();
    bool feedMore();

    mpg123_handle_struct* handle;
    const uint8_t* data;
    size_t size;
    size_t fed = 0;  // bytes already handed to the decoder
    bool ended = false;
    int64_t rendered = 0;  // the sample frame the next render starts at
    bool quickSeeks = false;
};
