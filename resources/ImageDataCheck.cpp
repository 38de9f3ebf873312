// Trial decodes through libpng and libjpeg. Both report fatal errors through
// a long jump back to the set-up below; nothing with a destructor lives
// between the jump and its target.
#include "resources/ImageDataCheck.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

#include <jpeglib.h>
#include <png.h>

namespace {

// Kept in memory that the long jump does not roll back: the row buffer too.
struct PngSource {
    // Position of the next unread byte; it never passes size.
    const uint8_t* data;
    size_t size;
    size_t at;
    png_bytep row;
};

// Because at never exceeds size, the subtraction cannot wrap. png_error ends in pngFails, which
// jumps back to the setjmp.
void readPngBytes(png_structp png, png_bytep out, png_size_t count) {
    auto* source = static_cast<PngSource*>(png_get_io_ptr(png));
    if (count > source->size - source->at) png_error(png, "read past the end");
    std::memcpy(out, source->data + source->at, count);
    source->at += count;
}

void ignorePngWarning(png_structp, png_const_charp) {}

// libpng must not get control back from its error handler, so this jumps instead of returning.
[[noreturn]] void pngFails(png_structp png, png_const_charp) { png_longjmp(png, 1); }

bool pngDecodes(const uint8_t* data, size_t size) {
    png_structp png =
        png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngFails, ignorePngWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // row stays null until the allocation below; the jump path frees whatever it holds.
    PngSource source = {data, size, 0, nullptr};
    if (setjmp(png_jmpbuf(png))) {
        png_free(png, source.row);
        png_destroy_read_struct(&png, &info, nullptr);
        return false;
    }
    png_set_read_fn(png, &source, readPngBytes);
    png_read_info(png, info);
    // Interlaced images need every row read once per pass.
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 height = png_get_image_height(png, info);
    source.row = static_cast<png_bytep>(png_malloc(png, png_get_rowbytes(png, info)));
    // Every row lands in the same buffer; only whether an error is raised matters.
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, source.row, nullptr);
    png_read_end(png, nullptr);
    png_free(png, source.row);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

struct JpegErrors {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

// This cast works only because manager is the first member of JpegErrors. error_exit must not
// return.
void jpegFails(j_common_ptr decoder) {
    std::longjmp(reinterpret_cast<JpegErrors*>(decoder->err)->jump, 1);
}

void ignoreJpegMessage(j_common_ptr) {}

bool jpegDecodes(const uint8_t* data, size_t size) {
    jpeg_decompress_struct decoder;
    JpegErrors errors;
    decoder.err = jpeg_std_error(&errors.manager);
    errors.manager.error_exit = jpegFails;
    errors.manager.output_message = ignoreJpegMessage;
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&decoder);
        return false;
    }
    jpeg_create_decompress(&decoder);
    jpeg_mem_src(&decoder, data, static_cast<unsigned long>(size));
    // A header that is not JPEG_HEADER_OK returns false without decoding.
    if (jpeg_read_header(&decoder, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&decoder);
        return false;
    }
    jpeg_start_decompress(&decoder);
    const JDIMENSION rowBytes = decoder.output_width * decoder.output_components;
    // The row comes from the decoder's image pool and is released by finish or destroy, which is
    // why the jump path only destroys.
    JSAMPARRAY row = (*decoder.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&decoder),
                                                  JPOOL_IMAGE, rowBytes, 1);
    while (decoder.output_scanline < decoder.output_height) jpeg_read_scanlines(&decoder, row, 1);
    jpeg_finish_decompress(&decoder);
    jpeg_destroy_decompress(&decoder);
    return true;
}

}  // namespace

bool imageDataDecodes(const uint8_t* data, size_t size) {
    if (!data) return false;
    // The format is chosen by signature bytes; other bytes are false.
    if (size >= 8 && png_sig_cmp(data, 0, 8) == 0) return pngDecodes(data, size);
    if (size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF)
        return jpegDecodes(data, size);
    return false;
}
