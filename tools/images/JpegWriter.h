// JPEG encoding of builder pictures through libjpeg.
#pragma once

#include <cstdint>
#include <vector>

class Picture;

// Baseline JPEG, full-resolution chroma (no subsampling, so thin coloured
// lines and text keep their edges). Empty with one tagged line on standard
// error when the encoder fails.
std::vector<uint8_t> encodeJpeg(const Picture& picture, int quality);
