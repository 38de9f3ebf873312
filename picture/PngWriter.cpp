// PngWriter: one libpng set-up writing into memory, for both layouts.
#include "picture/PngWriter.h"

#include <png.h>

#include <cstdio>

namespace {

// libpng calls this as the write callback. The io pointer is the vector given to png_set_write_fn,
// and each chunk is appended to it.
void appendBytes(png_structp png, png_bytep data, png_size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// All output already lives in the vector, so a flush has nothing to push.
void flushNothing(png_structp) {}

// Encodes rows of `stride` bytes. palette is null for RGB.
std::vector<uint8_t> encode(const std::vector<uint8_t>& rows, size_t stride, int width, int height,
                            int bitDepth, int colourType, const uint32_t* palette) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // On any later libpng error, control longjmps back to this setjmp. The structs are then freed
    // and an empty vector is returned, which callers treat as failure.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fprintf(stderr, "png: cannot encode a %dx%d picture\n", width, height);
        return {};
    }
    png_set_write_fn(png, &out, appendBytes, flushNothing);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Each palette word gives red from bits 16–23, green from bits 8–15 and blue from bits 0–7.
    // The top byte is ignored.
    png_color colours[16];
    if (palette) {
        for (int i = 0; i < 16; ++i) {
            colours[i].red = png_byte(palette[i] >> 16);
            colours[i].green = png_byte(palette[i] >> 8);
            colours[i].blue = png_byte(palette[i]);
        }
        png_set_PLTE(png, info, colours, 16);
    }
    // The header, and the palette when there is one, must be written before the first row. Row y
    // starts y × stride bytes into rows.
    png_write_info(png, info);
    for (int y = 0; y < height; ++y)
        png_write_row(png, const_cast<png_bytep>(rows.data() + static_cast<size_t>(y) * stride));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// The byte count must match exactly. For example, a 4×2 RGB picture needs 24 bytes. Non-positive
// sizes are rejected.
bool validSize(size_t bytes, int width, int height, size_t bytesPerPixel) {
    return width > 0 && height > 0 &&
           bytes == static_cast<size_t>(width) * static_cast<size_t>(height) * bytesPerPixel;
}

}  // namespace

std::vector<uint8_t> encodeRgbPng(const std::vector<uint8_t>& rgb, int width, int height) {
    if (!validSize(rgb.size(), width, height, 3)) {
        std::fprintf(stderr, "png: %zu bytes are no %dx%d RGB picture\n", rgb.size(), width,
                     height);
        return {};
    }
    return encode(rgb, static_cast<size_t>(width) * 3, width, height, 8, PNG_COLOR_TYPE_RGB,
                  nullptr);
}

// The size check happens in the byte overload, against three bytes for each packed word.
std::vector<uint8_t> encodeRgbPng(const std::vector<uint32_t>& packed, int width, int height) {
    std::vector<uint8_t> rgb(packed.size() * 3);
    for (size_t i = 0; i < packed.size(); ++i) {
        rgb[3 * i] = static_cast<uint8_t>(packed[i] >> 16);
        rgb[3 * i + 1] = static_cast<uint8_t>(packed[i] >> 8);
        rgb[3 * i + 2] = static_cast<uint8_t>(packed[i]);
    }
    return encodeRgbPng(rgb, width, height);
}

std::vector<uint8_t> encodePalettePng(const std::vector<uint8_t>& indices, int width, int height,
                                      const uint32_t palette[16]) {
    if (!validSize(indices.size(), width, height, 1)) {
        std::fprintf(stderr, "png: %zu indices are no %dx%d picture\n", indices.size(), width,
                     height);
        return {};
    }
    // Two pixels a byte, the left one in the high nibble.
    const size_t stride = (static_cast<size_t>(width) + 1) / 2;
    std::vector<uint8_t> packed(stride * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t index = indices[static_cast<size_t>(y) * width + x] & 0x0F;
            packed[y * stride + x / 2] |= (x % 2 == 0) ? uint8_t(index << 4) : index;
        }
    return encode(packed, stride, width, height, 4, PNG_COLOR_TYPE_PALETTE, palette);
}

// fclose runs even after a short write. Success needs both the write and the close to succeed. An
// empty vector succeeds, because fwrite of 0 bytes returns 0.
bool writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes, const char* tag) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    const bool written = file && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = file && std::fclose(file) == 0;
    if (!written || !closed) std::fprintf(stderr, "%s: cannot write \"%s\"\n", tag, path.c_str());
    return written && closed;
}
