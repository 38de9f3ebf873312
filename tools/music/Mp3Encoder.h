// MP3 encoding of the show's music through libmp3lame.
#pragma once

#include <cstdint>
#include <vector>

// Encodes interleaved 16-bit stereo at sampleRate as a constant-bit-rate MP3
// of kbps kbit/s. Returns the whole file, or an empty vector (with one tagged
// line on standard error) when the encoder rejects the settings.
std::vector<uint8_t> encodeMp3(const std::vector<int16_t>& interleaved, int sampleRate, int kbps);
