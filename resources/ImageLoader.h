// Decodes image bytes of any format the image library knows (JPEG and PNG are
// the ones the show ships) into an opaque Image, top row first.
#pragma once

#include <cstdint>

class FileData;
class Image;

// The largest images anything here builds: a side of 16384 pixels and 64 Mi
// pixels (256 MiB) in all. Decoded sizes beyond these are treated as corrupt.
constexpr int maxImageSide = 16384;
constexpr int64_t maxImagePixels = int64_t(64) * 1024 * 1024;

class ImageLoader {
public:
    virtual ~ImageLoader();
    // Null when the bytes cannot be decoded or claim an absurd size.
    virtual Image* load(const FileData* file, bool forceOpaque);
};
