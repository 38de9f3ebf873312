// PngDecoder: libpng reading from the bytes in memory, its errors jumping back
// here. Everything the jump abandons lives in the heap-held Decoding.
#include "resources/PngDecoder.h"

#include <png.h>

#include <cstring>
#include <memory>
#include <vector>

#include "resources/Image.h"
#include "resources/StopSignals.h"

namespace {

struct Decoding {
    const uint8_t* data = nullptr;
    size_t size = 0;
    size_t at = 0;
    std::string message;
    Image* image = nullptr;
    std::vector<png_bytep> rows;
};

Decoding* decodingOf(png_structp png) { return static_cast<Decoding*>(png_get_error_ptr(png)); }

[[noreturn]] void fail(png_structp png, png_const_charp message) {
    decodingOf(png)->message = message ? message : "";
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

void readBytes(png_structp png, png_bytep out, png_size_t count) {
    Decoding* decoding = decodingOf(png);
    if (count > decoding->size - decoding->at)
        png_error(png, "the data ends before the image does");
    std::memcpy(out, decoding->data + decoding->at, count);
    decoding->at += count;
}

// Called after every row of every pass.
void rowDone(png_structp png, png_uint_32, int) {
    if (StopSignals::requested()) png_error(png, "stopped");
}

}  // namespace

Image* PngDecoder::decode(const uint8_t* data, size_t size) {
    why.clear();
    const std::unique_ptr<Decoding> decoding = std::make_unique<Decoding>();
    decoding->data = data;
    decoding->size = size;
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, decoding.get(), fail, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        why = "cannot be held in memory";
        return nullptr;
    }
    if (setjmp(png_jmpbuf(png))) {
        why = decoding->message;
        delete decoding->image;
        png_destroy_read_struct(&png, &info, nullptr);
        return nullptr;
    }
    png_set_read_fn(png, decoding.get(), readBytes);
    png_set_read_status_fn(png, rowDone);
    // Every chunk but IHDR, PLTE, tRNS, IDAT and IEND is skipped unread, and
    // tRNS too: the image comes out opaque anyway.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    static const png_byte transparency[] = {'t', 'R', 'N', 'S', '\0'};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, transparency, 1);
    png_set_benign_errors(png, 0);
    png_set_user_limits(png, maxImageFileSide, maxImageFileSide);

    png_read_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    if (!isAllowedImageFileSize(width, height)) png_error(png, "is too large");
    const int colourType = png_get_color_type(png, info);
    const int bitDepth = png_get_bit_depth(png, info);
    // Whatever the kind of pixel, B, G, R and a filler of 255: the
    // little-endian 0xAARRGGBB words of an Image.
    if (colourType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (bitDepth == 16) png_set_scale_16(png);
    if ((colourType & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if (colourType & PNG_COLOR_MASK_ALPHA) png_set_strip_alpha(png);
    png_set_bgr(png);
    png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4)
        png_error(png, "has a kind of pixel this cannot read");

    decoding->image = new Image(static_cast<int>(width), static_cast<int>(height));
    Image* image = decoding->image;
    if (image->width() != static_cast<int>(width) || image->height() != static_cast<int>(height))
        png_error(png, "cannot be held in memory");
    decoding->rows.resize(height);
    for (png_uint_32 y = 0; y < height; ++y)
        decoding->rows[y] = reinterpret_cast<png_bytep>(image->pixels() + size_t(y) * width);
    png_read_image(png, decoding->rows.data());
    // To IEND: data past the image's rows and broken chunks after it refuse
    // the file too.
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    decoding->image = nullptr;
    return image;
}
