// JPEG bytes decoded from memory through libjpeg-turbo into an opaque Image.
// The decode stops at the first sign of damage: the source reports the end of
// the bytes as an error instead of inventing an end marker, every warning
// about corrupt data is an error, and a progressive file may have at most
// maxScans scans (each scan passes over the whole image, so a small file of
// thousands of scans would otherwise take minutes). It also stops when a
// stop signal arrives (StopSignals).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Image;

class JpegDecoder {
public:
    // Any real encoder's progression has a dozen or two.
    static constexpr int maxScans = 64;

    // The image, or null with why in problem() ("the data ends before the
    // image does", the library's own message for damaged data).
    Image* decode(const uint8_t* data, size_t size);
    const std::string& problem() const { return why; }

private:
    std::string why;
};
