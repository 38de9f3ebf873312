// Crafted image files that attack the decoder: headers that lie about their
// size, files cut short, formats the loader does not check, and bombs that
// compress well. Each comes with the start of the one line that loading it by
// name must print after the file's quoted name or the kind of refusal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HostileImage {
    std::string name;
    std::vector<uint8_t> bytes;
    std::string refusal;  // "cannot decode" or "is too large"
};

// Hand-built hostile files of every format the image library recognises by
// its bytes; none needs an outside program.
std::vector<HostileImage> hostileImages();

// A grey PNG of zeros, width x height, built directly with zlib: a few
// kilobytes that decode to width x height x 4 bytes. With badChecksum the
// compressed data fails its check at the very end of decoding.
std::vector<uint8_t> pngOfZeros(int width, int height, bool badChecksum = false);
