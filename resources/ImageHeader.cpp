// Bounds-checked walks over PNG chunks and JPEG segments. Every length read
// from the bytes is compared with what remains before it is used.
#include "resources/ImageHeader.h"

#include <cstring>

namespace {

uint32_t bigEndian16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t bigEndian32(const uint8_t* p) { return bigEndian16(p) << 16 | bigEndian16(p + 2); }
uint32_t littleEndian16(const uint8_t* p) { return uint32_t(p[1]) << 8 | p[0]; }
uint32_t littleEndian32(const uint8_t* p) {
    return littleEndian16(p + 2) << 16 | littleEndian16(p);
}

const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

ImageHeader inspectPng(const uint8_t* data, size_t size) {
    ImageHeader header;
    header.verdict = ImageHeader::Broken;
    header.kind = ImageHeader::Png;
    size_t at = sizeof pngSignature;
    bool first = true;
    // Each chunk: 4-byte length, 4-byte type, data, 4-byte CRC.
    while (size - at >= 12) {
        const uint32_t length = bigEndian32(data + at);
        const uint8_t* type = data + at + 4;
        if (length > size - at - 12) return header;
        if (first) {
            if (std::memcmp(type, "IHDR", 4) != 0 || length < 8) return header;
            header.width = bigEndian32(data + at + 8);
            header.height = bigEndian32(data + at + 12);
            first = false;
        }
        if (std::memcmp(type, "IEND", 4) == 0) {
            header.verdict = ImageHeader::Complete;
            return header;
        }
        at += 12 + static_cast<size_t>(length);
    }
    return header;
}

bool isFrameMarker(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

ImageHeader inspectJpeg(const uint8_t* data, size_t size) {
    ImageHeader header;
    header.verdict = ImageHeader::Broken;
    header.kind = ImageHeader::Jpeg;
    bool haveFrame = false;
    size_t at = 2;
    while (size - at >= 2) {
        if (data[at] != 0xFF) return header;
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {  // fill byte before a marker
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length field
            at += 2;
            continue;
        }
        if (marker == 0xD9 || size - at < 4) return header;  // ends before any scan
        const size_t length = bigEndian16(data + at + 2);
        if (length < 2 || length > size - at - 2) return header;
        if (isFrameMarker(marker)) {
            if (length < 7) return header;
            header.height = bigEndian16(data + at + 5);
            header.width = bigEndian16(data + at + 7);
            haveFrame = true;
        }
        at += 2 + length;
        if (marker == 0xDA) break;  // start of scan: entropy-coded data follows
    }
    if (!haveFrame || size - at < 2) return header;
    // Scan data escapes every 0xFF byte, so the first FF D9 after the first scan
    // is the end of the image (embedded thumbnails sit in segments before it).
    for (size_t k = at; k + 1 < size; ++k) {
        if (data[k] == 0xFF && data[k + 1] == 0xD9) {
            header.verdict = ImageHeader::Complete;
            return header;
        }
    }
    return header;
}

// Uncompressed BMP only (BI_RGB, or BI_BITFIELDS for 16 and 32 bits): the
// headers, the palette and every pixel row lie inside the bytes. Run-length
// and embedded JPEG/PNG bodies are refused, as is anything the library would
// read past the end of.
ImageHeader inspectBmp(const uint8_t* data, size_t size) {
    ImageHeader header;
    header.verdict = ImageHeader::Broken;
    header.kind = ImageHeader::Bmp;
    const size_t fileHeaderSize = 14;
    if (size < fileHeaderSize + 12) return header;
    const size_t pixelOffset = littleEndian32(data + 10);
    const size_t infoSize = littleEndian32(data + 14);
    if (infoSize > size - fileHeaderSize) return header;
    int64_t width = 0, height = 0;
    uint32_t planes = 0, bitsPerPixel = 0, compression = 0, paletteCount = 0;
    size_t paletteEntrySize = 4;
    if (infoSize == 12) {  // OS/2 core header: 16-bit sizes, 3-byte palette entries
        width = littleEndian16(data + 18);
        height = littleEndian16(data + 20);
        planes = littleEndian16(data + 22);
        bitsPerPixel = littleEndian16(data + 24);
        paletteEntrySize = 3;
    } else if (infoSize == 40) {  // Windows 3 header; the library reads no later one
        width = static_cast<int32_t>(littleEndian32(data + 18));
        height = static_cast<int32_t>(littleEndian32(data + 22));
        planes = littleEndian16(data + 26);
        bitsPerPixel = littleEndian16(data + 28);
        compression = littleEndian32(data + 30);
        paletteCount = littleEndian32(data + 46);
    } else {
        return header;
    }
    if (height < 0) height = -height;  // stored top row first
    if (planes != 1 || width <= 0 || height <= 0) return header;
    size_t tablesEnd = fileHeaderSize + infoSize;
    switch (bitsPerPixel) {
    case 1:
    case 4:
    case 8: {
        const uint32_t most = 1u << bitsPerPixel;
        if (compression != 0 || paletteCount > most) return header;
        tablesEnd += size_t(paletteCount ? paletteCount : most) * paletteEntrySize;
        break;
    }
    case 24:
        if (compression != 0) return header;
        break;
    case 16:
    case 32:
        if (compression == 3 && infoSize == 40)
            tablesEnd += 12;  // three colour masks
        else if (compression != 0 && compression != 3)
            return header;
        break;
    default: return header;
    }
    if (pixelOffset < tablesEnd || pixelOffset > size) return header;
    // Rows are padded to whole 32-bit words.
    const uint64_t rowBytes = (uint64_t(width) * bitsPerPixel + 31) / 32 * 4;
    if (rowBytes * uint64_t(height) > size - pixelOffset) return header;
    header.width = width;
    header.height = height;
    header.verdict = ImageHeader::Complete;
    return header;
}

}  // namespace

ImageHeader inspectImageHeader(const uint8_t* data, size_t size) {
    if (data && size >= sizeof pngSignature &&
        std::memcmp(data, pngSignature, sizeof pngSignature) == 0) {
        return inspectPng(data, size);
    }
    if (data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        return inspectJpeg(data, size);
    }
    if (data && size >= 2 && data[0] == 'B' && data[1] == 'M') return inspectBmp(data, size);
    return ImageHeader();
}
