// Decodes image bytes of any format the image library knows (JPEG and PNG are
// the ones the show ships) into an opaque Image, top row first.
#pragma once

#include <cstdint>

class FileData;
class Image;

class ImageLoader {
public:
    virtual ~ImageLoader();
    // Null when the bytes cannot be decoded or claim an absurd size.
    virtual Image* load(const FileData* file, bool forceOpaque);
};
