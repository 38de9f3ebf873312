// MPEG audio through libmpg123's feed interface: the decoder is given the
// file's bytes in small chunks whenever it runs dry, so a stream costs the
// same at load whatever its length, and decoding happens as the audio plays.
#include "sound/MpegStream.h"

#include <mpg123.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// No MPEG audio frame is shorter than this (the smallest standard one is 48
// bytes; free-format frames at the lowest rates come to about 24).
constexpr size_t minimumFrameBytes = 24;
// The first frame starts within this many bytes after any ID3v2 tag, or the
// bytes are not MPEG audio. Unbounded, the decoder's search for it goes
// through the whole of a large file of other data, a second per 64 MiB.
constexpr size_t firstFrameWithin = size_t(1) << 20;

// How far the format probe feeds: past an ID3v2 tag at the start (its header
// gives its size), then firstFrameWithin.
size_t probeEnd(const uint8_t* data, size_t size) {
    size_t tag = 0;
    if (size >= 10 && std::memcmp(data, "ID3", 3) == 0 &&
        ((data[6] | data[7] | data[8] | data[9]) & 0x80) == 0) {
        tag = 10 + (size_t(data[6]) << 21 | size_t(data[7]) << 14 | size_t(data[8]) << 7 |
                    size_t(data[9]));
        if (data[5] & 0x10) tag += 10;  // a footer follows the tag
    }
    return size - tag < firstFrameWithin || tag > size ? size : tag + firstFrameWithin;
}

// Hands `data` to a feed `handle` in chunks until it knows the output format,
// at most up to probeEnd; MPG123_OK then, otherwise the last answer (out of
// input, or an error).
int probeFormat(mpg123_handle* handle, const uint8_t* data, size_t size, size_t& fed) {
    const size_t end = probeEnd(data, size);
    for (;;) {
        long rate = 0;
        int channels = 0, encoding = 0;
        const int result = mpg123_getformat(handle, &rate, &channels, &encoding);
        if (result != MPG123_NEED_MORE || fed >= end) return result;
        const size_t chunk = end - fed < MpegStream::feedChunk ? end - fed : MpegStream::feedChunk;
        if (mpg123_feed(handle, data + fed, chunk) != MPG123_OK) return MPG123_ERR;
        fed += chunk;
    }
}

enum class Probe { notMpeg, honest, claimsTooManyFrames };

// The stream read at its own rate, as a player reads it. Resampling to a
// forced rate, libmpg123 turns the Info (Xing) tag's frame count into output
// samples one frame at a time while it probes the format, so a few bytes
// claiming billions of frames held that probe for a minute; at the stream's
// own rate the claim costs nothing, and is compared with what `size` bytes
// can hold. Bytes with no frame the decoder can read at their own rate have
// none at any rate either.
Probe probeAtOwnRate(const uint8_t* data, size_t size) {
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle) return Probe::notMpeg;
    size_t fed = 0;
    Probe probe = Probe::notMpeg;
    if (mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0) == MPG123_OK &&
        mpg123_open_feed(handle) == MPG123_OK) {
        const int result = probeFormat(handle, data, size, fed);
        // The tag's count when there is one; otherwise the decoder's estimate,
        // which for honest bytes stays far below the bound.
        const off_t claimed = mpg123_framelength(handle);
        if (claimed > 0 && static_cast<uint64_t>(claimed) > size / minimumFrameBytes)
            probe = Probe::claimsTooManyFrames;
        else if (result == MPG123_OK)
            probe = Probe::honest;
    }
    mpg123_delete(handle);
    return probe;
}

}  // namespace

std::unique_ptr<MpegStream> MpegStream::open(const void* data, size_t size, int mixRate) {
    if (!data || size == 0 || mixRate <= 0) return nullptr;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    const Probe probe = probeAtOwnRate(bytes, size);
    if (probe == Probe::notMpeg) return nullptr;
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle) return nullptr;
    // ADD_FLAGS keeps the default flags (gapless decoding among them);
    // MPG123_FLAGS would replace them. A stream whose tag lies about its
    // length is decoded without the tag, so also without gapless trimming.
    long flags = MPG123_QUIET | MPG123_FORCE_STEREO | MPG123_FORCE_FLOAT;
    if (probe == Probe::claimsTooManyFrames) flags |= MPG123_IGNORE_INFOFRAME;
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
    rendered = 0;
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
    rendered += done;
    return done;
}

void MpegStream::rewind() {
    if (!startDecoding()) ended = true;
}

void MpegStream::seek(int64_t frame) {
    if (frame < 0) frame = 0;
    // A decoder that seeks from where it stands can come out a rounding step
    // away from playing through; both ways start from a fresh one.
    if (!startDecoding()) {
        ended = true;
        return;
    }
    if (!quickSeeks) {
        constexpr int block = 4096;
        std::vector<float> dropped(2 * block);
        while (rendered < frame && !ended)
            render(dropped.data(), static_cast<int>(std::min<int64_t>(frame - rendered, block)));
        rendered = std::max(rendered, frame);
        return;
    }
    // The decoder asks for input from the start until it knows where the
    // frame lies, then names the byte to go on feeding from.
    off_t inputOffset = 0;
    off_t reached = mpg123_feedseek(handle, static_cast<off_t>(frame), SEEK_SET, &inputOffset);
    while (reached == MPG123_NEED_MORE && feedMore())
        reached = mpg123_feedseek(handle, static_cast<off_t>(frame), SEEK_SET, &inputOffset);
    rendered = frame;
    if (reached < 0 || inputOffset < 0 || static_cast<size_t>(inputOffset) > size) {
        ended = true;  // past the end of the input, or a decoding error
        return;
    }
    fed = static_cast<size_t>(inputOffset);
}
