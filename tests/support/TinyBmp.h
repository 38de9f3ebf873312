// The smallest image the loaders accept, built by hand so that mesh tests and
// fuzzers can load textures without another program.
#pragma once

#include <cstdint>
#include <vector>

// A 2 x 2 uncompressed 24-bit BMP whose four pixels have the given colour.
std::vector<uint8_t> tinyBmp(uint8_t r, uint8_t g, uint8_t b);
