// MPEG audio through libmpg123's feed interface: the decoder is given the
// file's bytes in small chunks whenever it runs dry, so a stream costs the
// same at load whatever its length, and decoding happens as the audio plays.
#include "sound/MpegStream.h"

#include <mpg123.h>

namespace {

// No MPEG audio frame is shorter than this (the smallest standard one is 48
// bytes; free-format frames at the lowest rates come to about 24).
constexpr size_t minimumFrameBytes = 24;

// Hands `data` to a feed `handle` in chunks until it knows the output format;
// MPG123_OK then, otherwise the last answer (out of input, or an error).
int probeFormat(mpg123_handle* handle, const uint8_t* data, size_t size, size_t& fed) {
    for (;;) {
        long rate = 0;
        int channels = 0, encoding = 0;
        const int result = mpg123_getformat(handle, &rate, &channels, &encoding);
        if (result != MPG123_NEED_MORE || fed >= size) return result;
        const size_t chunk =
            size - fed < MpegStream::feedChunk ? size - fed : MpegStream::feedChunk;
        if (mpg123_feed(handle, data + fed, chunk) != MPG123_OK) return MPG123_ERR;
        fed += chunk;
    }
}

// Whether the stream's Info (Xing) tag claims more frames than `size` bytes
// can hold. Resampling to a forced rate, libmpg123 turns the tag's frame count
// into output samples one frame at a time while it probes the format, so a
// few bytes claiming billions of frames hold that probe for a minute. Read at
// the stream's own rate, as a player reads it, the claim costs nothing.
bool claimsMoreFramesThanItHolds(const uint8_t* data, size_t size) {
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle) return false;
    size_t fed = 0;
    bool lies = false;
    if (mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0) == MPG123_OK &&
        mpg123_open_feed(handle) == MPG123_OK) {
        probeFormat(handle, data, size, fed);
        // The tag's count when there is one; otherwise the decoder's estimate,
        // which for honest bytes stays far below the bound.
        const off_t claimed = mpg123_framelength(handle);
        lies = claimed > 0 && static_cast<uint64_t>(claimed) > size / minimumFrameBytes;
    }
    mpg123_delete(handle);
    return lies;
}

}  // namespace

std::unique_ptr<MpegStream> MpegStream::open(const void* data, size_t size, int mixRate) {
    if (!data || size == 0 || mixRate <= 0) return nullptr;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle) return nullptr;
    // ADD_FLAGS keeps the default flags (gapless decoding among them);
    // MPG123_FLAGS would replace them. A stream whose tag lies about its
    // length is decoded without the tag, so also without gapless trimming.
    long flags = MPG123_QUIET | MPG123_FORCE_STEREO | MPG123_FORCE_FLOAT;
    if (claimsMoreFramesThanItHolds(bytes, size)) flags |= MPG123_IGNORE_INFOFRAME;
    bool configured =
        mpg123_param(handle, MPG123_ADD_FLAGS, flags, 0.0) == MPG123_OK &&
        mpg123_param(handle, MPG123_FORCE_RATE, mixRate, 0.0) == MPG123_OK &&
        mpg123_format_none(handle) == MPG123_OK &&
        mpg123_format(handle, mixRate, MPG123_STEREO, MPG123_ENC_FLOAT_32) == MPG123_OK;
    if (!configured) {
        mpg123_delete(handle);
        return nullptr;
    }
    std::unique_ptr<MpegStream> stream(new MpegStream(handle, bytes, size));
    if (!stream->startDecoding()) return nullptr;
    // The first frame decides the output format; anything but what was asked
    // for above would be played wrongly, so refuse it.
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(handle, &rate, &channels, &encoding) != MPG123_OK || rate != mixRate ||
        channels != MPG123_STEREO || encoding != MPG123_ENC_FLOAT_32)
        return nullptr;
    return stream;
}

MpegStream::MpegStream(mpg123_handle_struct* handle, const uint8_t* data, size_t size)
    : handle(handle), data(data), size(size) {}

MpegStream::~MpegStream() { mpg123_delete(handle); }

// Opens the feed and hands over input until the decoder has found the first
// frame and knows the format. False when the bytes hold no MPEG audio.
bool MpegStream::startDecoding() {
    fed = 0;
    ended = false;
    if (mpg123_open_feed(handle) != MPG123_OK) return false;
    return probeFormat(handle, data, size, fed) == MPG123_OK;
}

bool MpegStream::feedMore() {
    if (fed >= size) return false;
    size_t chunk = size - fed < feedChunk ? size - fed : feedChunk;
    if (mpg123_feed(handle, data + fed, chunk) != MPG123_OK) return false;
    fed += chunk;
    return true;
}

int MpegStream::render(float* out, int frames) {
    if (ended || frames <= 0) return 0;
    const size_t frameBytes = 2 * sizeof(float);
    size_t wanted = static_cast<size_t>(frames) * frameBytes;
    size_t written = 0;
    // Every pass produces audio or feeds input (which is finite), so the loop
    // ends; the counter guards against a decoder that would do neither.
    for (int idle = 0; written < wanted && idle < 16;) {
        size_t got = 0;
        int result =
            mpg123_read(handle, reinterpret_cast<uint8_t*>(out) + written, wanted - written, &got);
        written += got;
        if (result == MPG123_OK || result == MPG123_NEW_FORMAT) {
            idle = got > 0 ? 0 : idle + 1;
            continue;
        }
        if (result == MPG123_NEED_MORE && feedMore()) continue;
        break;  // out of input, the end of the track, or a decoding error
    }
    // mpg123 hands out whole samples; a partial frame cannot happen with
    // stereo float output, but never report one.
    int done = static_cast<int>(written / frameBytes);
    if (done < frames) ended = true;
    return done;
}

void MpegStream::rewind() {
    if (!startDecoding()) ended = true;
}
