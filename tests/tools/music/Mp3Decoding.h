// Decodes a whole MP3 held in memory through libmpg123, the decoder the
// show's sound layer plays it with.
#pragma once

#include <cstdint>
#include <vector>

struct DecodedMp3 {
    bool ok = false;
    long rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved
};

DecodedMp3 decodeMp3(const std::vector<uint8_t>& bytes);
