// Decodes PNG, JPEG and uncompressed BMP bytes (JPEG and PNG are the ones the
// show ships) into an opaque Image, top row first. Other formats are refused
// before the image library sees them.
#pragma once

#include <cstdint>

class FileData;
class Image;

class ImageLoader {
public:
    virtual ~ImageLoader();
    // Null when the bytes cannot be decoded, are of another format or declare
    // a size outside isAllowedImageFileSize.
    virtual Image* load(const FileData* file, bool forceOpaque);
};
