// BmpDecoder: the headers read field by field, then each row converted.
#include "resources/BmpDecoder.h"

#include <memory>

#include "resources/Image.h"

namespace {

// Little-endian reads, low byte first; callers check the bytes exist before reading them.
uint32_t little16(const uint8_t* p) { return uint32_t(p[1]) << 8 | p[0]; }
uint32_t little32(const uint8_t* p) { return little16(p + 2) << 16 | little16(p); }

// One channel of a 16- or 32-bit pixel through its mask, scaled to 0-255.
uint32_t channel(uint32_t value, uint32_t mask) {
    // A zero mask gives a channel of 0 rather than an endless search for a set bit.
    if (mask == 0) return 0;
    int shift = 0;
    while (((mask >> shift) & 1) == 0) ++shift;
    const uint64_t most = mask >> shift;
    // The masked bits are shifted down and scaled so the mask's full value reads 255. For the
    // 5-bit red mask 0x7C00, shift is 10 and most is 31, so a field of 16 gives 16 × 255 / 31 =
    // 131.
    return static_cast<uint32_t>(uint64_t((value & mask) >> shift) * 255 / most);
}

}  // namespace

Image* BmpDecoder::refuse(const char* reason) {
    why = reason;
    return nullptr;
}

Image* BmpDecoder::decode(const uint8_t* data, size_t size) {
    // Cleared first, so problem() only ever speaks of the latest call.
    why.clear();
    const size_t fileHeaderSize = 14;
    // The 26 bytes are the 14-byte file header plus the smallest info header, enough for the core
    // header's fields.
    if (!data || size < fileHeaderSize + 12 || data[0] != 'B' || data[1] != 'M')
        return refuse("is not a BMP file");
    const size_t pixelOffset = little32(data + 10);
    const size_t infoSize = little32(data + 14);
    // Once this holds, every field of the chosen info header lies inside the data. A 40-byte
    // header thus needs at least 54 bytes.
    if (infoSize > size - fileHeaderSize) return refuse("the data ends before the image does");
    int64_t width = 0, height = 0;
    uint32_t planes = 0, bits = 0, compression = 0, paletteCount = 0;
    size_t paletteEntry = 4;
    // The core header's sizes are unsigned 16-bit, so they are never negative and rows stay
    // bottom-up; its palette entries are 3 bytes, not 4.
    if (infoSize == 12) {  // OS/2 core header
        width = little16(data + 18);
        height = little16(data + 20);
        planes = little16(data + 22);
        bits = little16(data + 24);
        paletteEntry = 3;
    } else if (infoSize == 40) {
        // Read as signed 32-bit, so a negative height marks top-down rows. Held in 64 bits,
        // negating even the most negative value cannot overflow.
        width = static_cast<int32_t>(little32(data + 18));
        height = static_cast<int32_t>(little32(data + 22));
        planes = little16(data + 26);
        bits = little16(data + 28);
        compression = little32(data + 30);
        paletteCount = little32(data + 46);
    } else {
        return refuse("has a kind of BMP header this cannot read");
    }
    const bool topDown = height < 0;
    if (topDown) height = -height;
    if (planes != 1 || width <= 0 || height <= 0) return refuse("has a broken header");
    if (!isAllowedImageFileSize(width, height)) return refuse("is too large");

    const size_t tables = fileHeaderSize + infoSize;
    // Colour masks for 16 and 32 bits: given after the header, or the defaults
    // (5-5-5 and 8-8-8).
    uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    if (bits == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0xFF00;
        masks[2] = 0xFF;
    }
    size_t paletteSize = 0;
    switch (bits) {
    case 1:
    case 4:
    case 8:
        if (compression != 0) return refuse("is compressed");
        // A count of 0 means the full palette of 2^bits entries.
        if (paletteCount > (1u << bits)) return refuse("has a broken header");
        if (paletteCount == 0) paletteCount = 1u << bits;
        paletteSize = size_t(paletteCount) * paletteEntry;
        break;
    case 24:
        if (compression != 0) return refuse("is compressed");
        break;
    case 16:
    case 32:
        // The three masks follow the 40-byte header and are counted as 12 bytes of table, so the
        // pixel offset check below also covers them.
        if (compression == 3 && infoSize == 40) {
            if (size - tables < 12) return refuse("the data ends before the image does");
            for (int i = 0; i < 3; ++i) masks[i] = little32(data + tables + 4 * i);
            paletteSize = 12;
        } else if (compression != 0) {
            return refuse("is compressed");
        }
        break;
    default: return refuse("has a pixel depth this cannot read");
    }
    // size - tables cannot wrap, since the check on infoSize already keeps tables within size.
    if (paletteSize > size - tables || pixelOffset < tables + paletteSize || pixelOffset > size)
        return refuse("has a broken header");
    // Rows are padded to whole 32-bit words. Width 3 at 24 bits gives (72 + 31) / 32 × 4 = 12
    // bytes: 9 of pixels and 3 of padding.
    const uint64_t rowBytes = (uint64_t(width) * bits + 31) / 32 * 4;
    if (rowBytes * uint64_t(height) > size - pixelOffset)
        return refuse("the data ends before the image does");

    std::unique_ptr<Image> image =
        std::make_unique<Image>(static_cast<int>(width), static_cast<int>(height));
    // Compared before any pixel is written, so rows are only written into an Image of the asked
    // width.
    if (image->width() != width) return refuse("cannot be held in memory");
    const uint8_t* palette = data + tables;
    for (int64_t row = 0; row < height; ++row) {
        // Rows are stored bottom-up unless the height was negative.
        const int64_t y = topDown ? row : height - 1 - row;
        const uint8_t* in = data + pixelOffset + size_t(row) * rowBytes;
        uint32_t* out = image->pixels() + size_t(y) * size_t(width);
        for (int64_t x = 0; x < width; ++x) {
            uint32_t red = 0, green = 0, blue = 0;
            if (bits <= 8) {
                const size_t bit = size_t(x) * bits;
                // Indexes are packed from the high bit down. At 4 bits, x = 3 starts at bit 12:
                // byte 1, shifted by 8 - 4 - 4 = 0, so its low nibble.
                const uint32_t index = (in[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
                // An index past the palette is black.
                if (index < paletteCount) {
                    const uint8_t* entry = palette + size_t(index) * paletteEntry;
                    blue = entry[0];
                    green = entry[1];
                    red = entry[2];
                }
            } else if (bits == 24) {
                blue = in[3 * x];
                green = in[3 * x + 1];
                red = in[3 * x + 2];
            } else {
                const uint32_t value = bits == 16 ? little16(in + 2 * x) : little32(in + 4 * x);
                red = channel(value, masks[0]);
                green = channel(value, masks[1]);
                blue = channel(value, masks[2]);
            }
            // Packed as 0xAARRGGBB with alpha always full, since BMP alpha is not read.
            out[x] = 0xFF000000u | red << 16 | green << 8 | blue;
        }
    }
    // Ownership passes to the caller.
    return image.release();
}
