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
    // For "cannot decode", what the line says after the name and ": ".
    std::string reason = "";
};

// Hand-built hostile files of the formats an image library might recognise by
// their bytes; none needs an outside program.
std::vector<HostileImage> hostileImages();

// Damaged copies of real JPEG and PNG files made by libjpeg and zlib, as a
// file is damaged in the world: cut short at several lengths (with and
// without an end marker after the cut), bytes of the compressed data changed,
// a header that lies about the size, and a progressive JPEG of hundreds of
// scans. Each comes with the line's reason.
std::vector<HostileImage> plantedImages();

// A smooth colour pattern as JPEG through libjpeg: baseline, or progressive
// with libjpeg's own progression (10 scans). With `everyScan` a flat grey
// picture whose progression takes every coefficient alone and refines it one
// bit at a time: 704 scans, each a pass over the whole image, in a file of a
// few bytes a scan.
std::vector<uint8_t> patternJpeg(int width, int height, bool progressive, bool everyScan = false);
// The same pattern as an 8-bit RGB PNG, one IDAT chunk.
std::vector<uint8_t> patternPng(int width, int height);

// A grey PNG of zeros, width x height, built directly with zlib: a few
// kilobytes that decode to width x height x 4 bytes. With badChecksum the
// compressed data fails its check at the very end of decoding.
std::vector<uint8_t> pngOfZeros(int width, int height, bool badChecksum = false);
