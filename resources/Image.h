// A CPU pixel image of packed 0xAARRGGBB words, top row first.
#pragma once

#include <cstddef>
#include <cstdint>

class FileData;

// The largest images anything here builds: a side of 16384 pixels and 64 Mi
// pixels (256 MiB) in all. Larger sizes, from a file or a caller, are refused.
constexpr int maxImageSide = 16384;
constexpr int64_t maxImagePixels = int64_t(64) * 1024 * 1024;

// The one size rule for images and texture storage: no side negative or above
// maxImageSide, no more than maxImagePixels in all. An empty image passes.
bool isAllowedImageSize(int64_t width, int64_t height);

// Image files decode to at most 4096 x 4096 pixels (64 MiB); the show's own
// images are far smaller, and a larger one is refused before it is decoded.
constexpr int maxImageFileSide = 4096;
bool isAllowedImageFileSize(int64_t width, int64_t height);

// Everything decoded from image files by name (textures, glyph-grid fonts)
// is counted with what keeping it costs; once the count would pass this
// budget, further images are refused with one line each. resetImageBudget
// starts the count again.
constexpr int64_t imageBudgetBytes = int64_t(512) * 1024 * 1024;
void resetImageBudget();
int64_t imageBytesDecoded();
// What one width x height image costs the budget: its decoded words, and the
// texture made from it, sized up to powers of two, once in the texture's own
// copy and once more, with its mipmap levels (a third more), in the driver.
int64_t imageBudgetCost(int64_t width, int64_t height);

// Gives every one of `count` packed colours the alpha `alpha`; with keyBlack,
// black pixels become fully transparent black instead.
void setAlphaOf(uint32_t* words, size_t count, int alpha, bool keyBlack);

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
// Reads the file through the current file system, then decodes it. Reports a
// missing, undecodable, too large or over-budget file on standard error.
Image* loadImage(const char* fileName, bool forceOpaque);
// Decodes a file read by name, counting it against the image budget; `who`
// starts the one line that reports a refusal ("image", "font").
Image* loadImageCounted(const FileData* file, bool forceOpaque, const char* who);
