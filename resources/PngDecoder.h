// PNG bytes decoded from memory through libpng into an opaque Image. Only the
// chunks that make the pixels are read (every ancillary chunk is skipped
// unread); the decode stops at the first error, with libpng's "benign"
// errors (more image data than the header allows, a palette index past the
// palette) counted as errors too, at the end of the bytes, and when a stop
// signal arrives (StopSignals).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Image;

class PngDecoder {
public:
    // The image, or null with why in problem() ("the data ends before the
    // image does", the library's own message for damaged data).
    Image* decode(const uint8_t* data, size_t size);
    const std::string& problem() const { return why; }

private:
    std::string why;
};
