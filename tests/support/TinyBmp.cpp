// A hand-built BMP for mesh fixtures.
#include "tests/support/TinyBmp.h"

#include <cstddef>

// A 14-byte file header and a 40-byte info header are followed by two rows of two BGR pixels. Each
// row is 6 bytes padded to 8, giving 16 bytes of pixel data and 70 bytes in all. Compression, at
// offset 30, stays zero.
std::vector<uint8_t> tinyBmp(uint8_t r, uint8_t g, uint8_t b) {
    std::vector<uint8_t> out(54 + 16, 0);
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    // The file size goes at 2, the pixel offset 54 at 10, the info header size at 14, then width
    // and height at 18 and 22.
    put32(2, uint32_t(out.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 2);
    put32(22, 2);
    out[26] = 1;   // planes
    out[28] = 24;  // bits per pixel
    put32(34, 16);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) {
            const size_t at = 54 + size_t(row) * 8 + size_t(col) * 3;
            out[at] = b;
            out[at + 1] = g;
            out[at + 2] = r;
        }
    return out;
}
