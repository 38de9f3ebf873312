// MP3 encoding through libmp3lame, from memory to memory: constant-bit-rate
// frames after an Info tag frame, which LAME produces identically on every
// run. The tag carries the encoder's delay and padding, so a gapless decoder
// (the show's among them) starts on the first sample it was given: without
// it every sound of the score would be heard 25 ms late.
#include "tools/music/Mp3Encoder.h"

#include <lame/lame.h>

#include <algorithm>
#include <cstdio>

std::vector<uint8_t> encodeMp3(const std::vector<int16_t>& interleaved, int sampleRate, int kbps) {
    lame_global_flags* lame = lame_init();
    if (!lame) {
        std::fprintf(stderr, "mp3: cannot start the encoder\n");
        return {};
    }
    lame_set_num_channels(lame, 2);
    lame_set_in_samplerate(lame, sampleRate);
    lame_set_out_samplerate(lame, sampleRate);
    lame_set_mode(lame, JOINT_STEREO);
    lame_set_VBR(lame, vbr_off);
    lame_set_brate(lame, kbps);
    lame_set_quality(lame, 2);
    lame_set_bWriteVbrTag(lame, 1);
    // LAME picks the nearest legal bit rate on its own; only an exact match
    // is what the caller asked for.
    if (sampleRate <= 0 || kbps <= 0 || lame_init_params(lame) < 0 ||
        lame_get_brate(lame) != kbps || lame_get_out_samplerate(lame) != sampleRate) {
        std::fprintf(stderr, "mp3: cannot encode %d Hz at %d kbit/s\n", sampleRate, kbps);
        lame_close(lame);
        return {};
    }

    std::vector<uint8_t> out;
    const size_t frames = interleaved.size() / 2;
    const size_t chunk = 8192;  // frames per call
    // Worst case from lame.h: 1.25 * samples + 7200 bytes.
    std::vector<unsigned char> buffer(chunk * 5 / 4 + 7200);
    std::vector<short> pcm(2 * chunk);
    for (size_t done = 0; done < frames; done += chunk) {
        const size_t count = std::min(chunk, frames - done);
        std::copy_n(interleaved.begin() + 2 * done, 2 * count, pcm.begin());
        const int written =
            lame_encode_buffer_interleaved(lame, pcm.data(), static_cast<int>(count), buffer.data(),
                                           static_cast<int>(buffer.size()));
        if (written < 0) {
            std::fprintf(stderr, "mp3: encoder failed (%d)\n", written);
            lame_close(lame);
            return {};
        }
        out.insert(out.end(), buffer.begin(), buffer.begin() + written);
    }
    const int tail = lame_encode_flush(lame, buffer.data(), static_cast<int>(buffer.size()));
    if (tail > 0) out.insert(out.end(), buffer.begin(), buffer.begin() + tail);
    // The stream starts with an empty frame of the tag's size, kept for it.
    const size_t tag = tail < 0 ? 0 : lame_get_lametag_frame(lame, buffer.data(), buffer.size());
    lame_close(lame);
    if (tail < 0 || tag == 0 || tag > buffer.size() || tag > out.size()) {
        std::fprintf(stderr, "mp3: encoder failed (%d)\n", tail);
        return {};
    }
    std::copy_n(buffer.begin(), tag, out.begin());
    return out;
}
