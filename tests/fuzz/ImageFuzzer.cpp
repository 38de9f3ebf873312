// libFuzzer target: arbitrary bytes as an image file, decoded through the
// image loader (the structure checks, then the PNG, JPEG or BMP decoder).
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "resources/FileData.h"
#include "resources/Image.h"
#include "resources/ImageLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FileData file("fuzz.img", data, static_cast<uint32_t>(size));
    ImageLoader loader;
    Image* image = loader.load(&file, false);
    if (image) {
        if (image->width() <= 0 || image->height() <= 0 ||
            !isAllowedImageFileSize(image->width(), image->height()))
            std::abort();
        // Every word is readable and opaque.
        const uint32_t* words = image->pixels();
        const size_t count = size_t(image->width()) * size_t(image->height());
        for (size_t i = 0; i < count; ++i)
            if ((words[i] >> 24) != 0xFF) std::abort();
        delete image;
    }
    return 0;
}
