// Uncompressed BMP bytes decoded into an opaque Image, top row first: the
// Windows 3 header (1, 4 and 8 bits through a palette, 16 and 32 bits with or
// without colour masks, 24 bits) and the OS/2 core header. Every field and
// row is checked against the bytes before it is read; run-length and
// embedded JPEG or PNG bodies are refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class Image;

class BmpDecoder {
public:
    // The image, or null with why in problem().
    Image* decode(const uint8_t* data, size_t size);
    const std::string& problem() const { return why; }

private:
    Image* refuse(const char* reason);

    std::string why;
};
