/*
 * Feeds a whole MP3 held in memory to one mpg123 handle in feed mode, then reads 16-bit PCM in 64
 * KiB chunks until the decoder stops. ok is true only when decoding ends because the input ran out
 * or the stream is done.
 */
#include "Mp3Decoding.h"

#include <mpg123.h>

DecodedMp3 decodeMp3(const std::vector<uint8_t>& bytes) {
    DecodedMp3 out;
    int error = MPG123_OK;
    mpg123_handle* handle = mpg123_new(nullptr, &error);
    if (!handle) return out;
    mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    // All formats are cleared first, so output is only signed 16-bit at these rates, which makes
    // the reinterpret_cast to int16_t below valid.
    mpg123_format_none(handle);
    for (long rate : {32000L, 44100L, 48000L})
        mpg123_format(handle, rate, MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(handle) != MPG123_OK ||
        mpg123_feed(handle, bytes.data(), bytes.size()) != MPG123_OK) {
        mpg123_delete(handle);
        return out;
    }
    std::vector<unsigned char> buffer(1 << 16);
    for (;;) {
        size_t done = 0;
        const int result = mpg123_read(handle, buffer.data(), buffer.size(), &done);
        const int16_t* pcm = reinterpret_cast<const int16_t*>(buffer.data());
        // Samples are appended before the result is checked, so no returned bytes are lost on any
        // result.
        out.samples.insert(out.samples.end(), pcm, pcm + done / 2);
        if (result == MPG123_NEW_FORMAT) {
            int encoding = 0;
            // Each format change overwrites rate and channels, so the last format seen is the one
            // reported.
            mpg123_getformat(handle, &out.rate, &out.channels, &encoding);
            continue;
        }
        if (result == MPG123_OK) continue;
        // The whole input was fed up front, so NEED_MORE means the stream simply ended.
        out.ok = result == MPG123_NEED_MORE || result == MPG123_DONE;
        break;
    }
    mpg123_delete(handle);
    return out;
}
