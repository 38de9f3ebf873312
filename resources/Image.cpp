// Image: packed 0xAARRGGBB pixels, top row first, with the few CPU edits the
// textures and fonts need.
#include "resources/Image.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "resources/FileData.h"
#include "resources/FileSystem.h"
#include "resources/ImageHeader.h"
#include "resources/ImageLoader.h"
#include "resources/StopSignals.h"

namespace {

// Allocates zeroed words for the pixels; an empty image still gets one word, so a null result here
// means only that allocation failed, and callers must have checked the size first.
uint32_t* allocatePixels(int width, int height) {
    const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    return static_cast<uint32_t*>(std::calloc(count ? count : 1, sizeof(uint32_t)));
}

}  // namespace

// Each side is checked before the product is taken, so the product stays at most 16384 x 16384 and
// cannot overflow. That square passes the side test but has 268435456 pixels, more than 67108864,
// so it is refused.
bool isAllowedImageSize(int64_t width, int64_t height) {
    return width >= 0 && height >= 0 && width <= maxImageSide && height <= maxImageSide &&
           width * height <= maxImagePixels;
}

// No pixel count is needed: 4096 x 4096 is 16 Mi pixels, already under maxImagePixels.
bool isAllowedImageFileSize(int64_t width, int64_t height) {
    return width >= 0 && height >= 0 && width <= maxImageFileSide && height <= maxImageFileSide;
}

namespace {
// The sum of imageBudgetCost for every image loadImageCounted has returned since the last
// resetImageBudget. Nothing else in this file adds to it, and freeing an image does not lower it.
int64_t decodedImageBytes = 0;
}  // namespace

void resetImageBudget() { decodedImageBytes = 0; }

// For 100 x 60 the texture sides round up to 128 and 64, so stored is 32768 bytes. The total is
// 24000 + 32768 + 43690 = 100458.
int64_t imageBudgetCost(int64_t width, int64_t height) {
    auto powerOfTwo = [](int64_t n) {
        int64_t p = 1;
        while (p < n) p <<= 1;
        // A side of zero or less costs no storage, although the loop leaves p at 1.
        return n > 0 ? p : 0;
    };
    const int64_t stored = powerOfTwo(width) * powerOfTwo(height) * int64_t(sizeof(uint32_t));
    return width * height * int64_t(sizeof(uint32_t)) + stored + stored * 4 / 3;
}

int64_t imageBytesDecoded() { return decodedImageBytes; }

// Only the low 8 bits of alpha are used, so 256 gives alpha 0. With keyBlack, only a colour of
// exactly 0x000000 becomes 0, whatever alpha it had before.
void setAlphaOf(uint32_t* words, size_t count, int alpha, bool keyBlack) {
    const uint32_t alphaBits = static_cast<uint32_t>(alpha & 0xFF) << 24;
    for (size_t i = 0; i < count; ++i) {
        const uint32_t colour = words[i] & 0x00FFFFFFu;
        words[i] = keyBlack && colour == 0 ? 0u : colour | alphaBits;
    }
}

// A refused size or a failed allocation leaves a 0 x 0 image with null pixels, so callers detect
// failure by comparing width and height.
Image::Image(int width, int height) : imageWidth(0), imageHeight(0), pixelWords(nullptr) {
    if (!isAllowedImageSize(width, height)) return;
    pixelWords = allocatePixels(width, height);
    if (!pixelWords) return;
    imageWidth = width;
    imageHeight = height;
}

Image::~Image() { std::free(pixelWords); }

// Row r is swapped with its mirror row. The middle row of an odd height stays where it is.
void Image::flipVertical() {
    for (int r = 0; r < imageHeight / 2; ++r) {
        uint32_t* top = pixelWords + static_cast<size_t>(r) * imageWidth;
        uint32_t* bottom = pixelWords + static_cast<size_t>(imageHeight - 1 - r) * imageWidth;
        std::swap_ranges(top, top + imageWidth, bottom);
    }
}

// A refused size or a failed allocation returns before anything changes, leaving the image as it
// was.
void Image::resample(int newWidth, int newHeight) {
    assert(isAllowedImageSize(newWidth, newHeight));
    if (!isAllowedImageSize(newWidth, newHeight)) return;
    uint32_t* target = allocatePixels(newWidth, newHeight);
    if (!target) return;
    // An empty source has nothing to sample: the result stays zeroed.
    if (imageWidth > 0 && imageHeight > 0) {
        for (int i = 0; i < newHeight; ++i) {
            // Nearest neighbour by truncation: the first row and column always
            // come from source row and column 0.
            int y = static_cast<int>(imageHeight * (static_cast<double>(i) / newHeight));
            // y is floor(imageHeight * i / newHeight); 3 rows stretched to 5 take rows 0, 0, 1, 1,
            // 2. The clamp guards against the double rounding up to imageHeight.
            y = std::min(y, imageHeight - 1);
            const uint32_t* sourceRow = pixelWords + static_cast<size_t>(y) * imageWidth;
            uint32_t* targetRow = target + static_cast<size_t>(i) * newWidth;
            for (int j = 0; j < newWidth; ++j) {
                int x = static_cast<int>(static_cast<double>(j) / newWidth * imageWidth);
                targetRow[j] = sourceRow[std::min(x, imageWidth - 1)];
            }
        }
    }
    // The old pixels are freed only once the new buffer is filled.
    std::free(pixelWords);
    pixelWords = target;
    imageWidth = newWidth;
    imageHeight = newHeight;
}

void Image::setAlpha(int alpha, bool keyBlack) {
    setAlphaOf(pixelWords, static_cast<size_t>(imageWidth) * imageHeight, alpha, keyBlack);
}

// Null pixels are accepted only for an empty image. The size check afterwards catches an
// allocation that failed inside the constructor.
Image* createImage(const uint32_t* pixels, int width, int height, bool opaque) {
    if (!isAllowedImageSize(width, height)) return nullptr;
    const size_t count = static_cast<size_t>(width) * height;
    if (!pixels && count) return nullptr;
    Image* image = new Image(width, height);
    if (image->width() != width || image->height() != height) {
        delete image;
        return nullptr;
    }
    if (count) std::memcpy(image->pixels(), pixels, count * sizeof(uint32_t));
    if (opaque) {
        uint32_t* words = image->pixels();
        // Sets alpha to 255 and keeps the colour bits.
        for (size_t k = 0; k < count; ++k) words[k] |= 0xFF000000u;
    }
    return image;
}

// This overload counts nothing against the image budget and reports nothing.
Image* loadImage(const FileData* file, bool forceOpaque) {
    ImageLoader* loader = new ImageLoader;
    Image* image = loader->load(file, forceOpaque);
    delete loader;
    return image;
}

// The FileData is owned here and deleted after decoding; the caller owns the returned image.
Image* loadImage(const char* fileName, bool forceOpaque) {
    FileData* file = readFile(fileName);
    if (!file) {
        reportMissingFile("image", fileName);
        return nullptr;
    }
    Image* image = loadImageCounted(file, forceOpaque, "image");
    delete file;
    return image;
}

// Only a Complete header is checked for size and budget beforehand; Unknown or Broken bytes go
// straight to decodeImage, which says what is wrong.
Image* loadImageCounted(const FileData* file, bool /*forceOpaque*/, const char* who) {
    const char* name = file->name().c_str();
    const ImageHeader header = inspectImageHeader(file->data(), file->size());
    if (header.verdict == ImageHeader::Complete &&
        !isAllowedImageFileSize(header.width, header.height)) {
        std::fprintf(stderr, "%s: \"%s\" is too large (%lld x %lld, at most %d x %d)\n", who, name,
                     static_cast<long long>(header.width), static_cast<long long>(header.height),
                     maxImageFileSide, maxImageFileSide);
        return nullptr;
    }
    if (header.verdict == ImageHeader::Complete) {
        const int64_t bytes = imageBudgetCost(header.width, header.height);
        if (decodedImageBytes + bytes > imageBudgetBytes) {
            std::fprintf(stderr,
                         "%s: \"%s\" is over the memory budget (%lld MiB decoded and "
                         "stored, at most %lld MiB)\n",
                         who, name,
                         static_cast<long long>((decodedImageBytes + bytes + (1 << 20) - 1) >> 20),
                         static_cast<long long>(imageBudgetBytes >> 20));
            return nullptr;
        }
    }
    std::string problem;
    Image* image = decodeImage(file, problem);
    if (!image) {
        // A decode cut short by a stop signal is no fault of the file's.
        if (!StopSignals::requested())
            std::fprintf(stderr, "%s: cannot decode \"%s\": %s\n", who, name, problem.c_str());
        return nullptr;
    }
    // The decoded size is counted here, not the declared one.
    decodedImageBytes += imageBudgetCost(image->width(), image->height());
    return image;
}
