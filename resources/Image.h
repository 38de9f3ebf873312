// A CPU pixel image of packed 0xAARRGGBB words, top row first.
#pragma once

#include <cstdint>

class FileData;

class Image {
public:
    Image(int width, int height);  // pixels zeroed
    virtual ~Image();
    Image(const Image&) = delete;
    Image& operator=(const Image&) = delete;

    int width() const { return imageWidth; }
    int height() const { return imageHeight; }
    uint32_t* pixels() { return pixelWords; }
    const uint32_t* pixels() const { return pixelWords; }

    void flipVertical();
    void resample(int newWidth, int newHeight);
    void setAlpha(int alpha, bool keyBlack);

private:
    int imageWidth;
    int imageHeight;
    uint32_t* pixelWords;
};

// A new image holding a copy of width x height words; opaque forces alpha 255.
Image* createImage(const uint32_t* pixels, int width, int height, bool opaque);
// Decodes image bytes (JPEG, PNG, ...); null when they cannot be decoded.
Image* loadImage(const FileData* file, bool forceOpaque);
// Reads the file through the current file system, then decodes it.
Image* loadImage(const char* fileName, bool forceOpaque);
