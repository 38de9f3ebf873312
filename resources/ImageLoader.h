// Decodes PNG, JPEG and uncompressed BMP bytes (JPEG and PNG are the ones the
// show ships) into an opaque Image, top row first, through decoders of our
// own over libpng and libjpeg-turbo. Other formats are refused before any
// decoder sees them.
#pragma once

#include <cstdint>
#include <string>

class FileData;
class Image;

class ImageLoader {
public:
    virtual ~ImageLoader();
    // Null when the bytes cannot be decoded, are of another format or declare
    // a size outside isAllowedImageFileSize.
    virtual Image* load(const FileData* file, bool forceOpaque);
};

// What ImageLoader::load does, with why a file was refused in `problem`
// ("is not a PNG, JPEG or BMP image", "the data ends before the image does",
// a decoding library's message for damaged data).
Image* decodeImage(const FileData* file, std::string& problem);
