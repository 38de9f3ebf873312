// ImageLoader over DevIL. The library is initialised and shut down around every
// decode, so none of its global state outlives a call.
#include "resources/ImageLoader.h"

#include <IL/il.h>

#include "resources/FileData.h"
#include "resources/Image.h"
#include "resources/ImageDataCheck.h"
#include "resources/ImageHeader.h"

ImageLoader::~ImageLoader() = default;

namespace {

// Decoded sizes outside the rule for image files are treated as corrupt.
bool saneSize(int64_t width, int64_t height) {
    return width > 0 && height > 0 && isAllowedImageFileSize(width, height);
}

Image* decodeBoundImage(const FileData* file) {
    if (!ilLoadL(IL_TYPE_UNKNOWN, file->data(), file->size())) return nullptr;
    const ILint width = ilGetInteger(IL_IMAGE_WIDTH);
    const ILint height = ilGetInteger(IL_IMAGE_HEIGHT);
    if (!saneSize(width, height)) return nullptr;
    if (!ilConvertImage(IL_BGRA, IL_UNSIGNED_BYTE)) return nullptr;
    // Conversion must not have changed the size the buffer is read with.
    if (ilGetInteger(IL_IMAGE_WIDTH) != width || ilGetInteger(IL_IMAGE_HEIGHT) != height ||
        ilGetInteger(IL_IMAGE_BYTES_PER_PIXEL) != 4) {
        return nullptr;
    }
    const ILubyte* data = ilGetData();
    if (!data) return nullptr;

    // BGRA bytes are little-endian 0xAARRGGBB words; every decoded image is
    // made opaque whatever alpha the file holds, so forcing it opaque as well
    // has nothing left to change.
    Image* image = createImage(reinterpret_cast<const uint32_t*>(data), width, height, true);
    if (!image) return nullptr;
    // Formats stored bottom-up (BMP, TGA) come out of the library that way; an
    // Image is always top row first.
    if (ilGetInteger(IL_IMAGE_ORIGIN) == IL_ORIGIN_LOWER_LEFT) image->flipVertical();
    return image;
}

}  // namespace

// Decoded images are opaque whether or not the caller forces it.
Image* ImageLoader::load(const FileData* file, bool /*forceOpaque*/) {
    if (!file || file->size() == 0) return nullptr;
    const ImageHeader header = inspectImageHeader(file->data(), file->size());
    // Only formats whose structure was checked above reach the library.
    if (header.verdict != ImageHeader::Complete || !saneSize(header.width, header.height))
        return nullptr;
    // PNG data must also decode cleanly on trial: the library leaks when
    // libpng fails half-way. JPEG errors it cleans up after, and BMP rows
    // were bounded above.
    if (header.kind == ImageHeader::Png && !imageDataDecodes(file->data(), file->size()))
        return nullptr;
    ilInit();
    ILuint name = 0;
    ilGenImages(1, &name);
    ilBindImage(name);
    Image* image = decodeBoundImage(file);
    ilDeleteImages(1, &name);
    ilShutDown();
    return image;
}
