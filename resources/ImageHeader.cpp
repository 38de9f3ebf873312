// Bounds-checked walks over PNG chunks and JPEG segments. Every length read
// from the bytes is compared with what remains before it is used.
#include "resources/ImageHeader.h"

#include <cstring>

namespace {

uint32_t bigEndian16(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }
uint32_t bigEndian32(const uint8_t* p) { return bigEndian16(p) << 16 | bigEndian16(p + 2); }

const uint8_t pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

ImageHeader inspectPng(const uint8_t* data, size_t size) {
    ImageHeader header;
    header.verdict = ImageHeader::Broken;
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

}  // namespace

ImageHeader inspectImageHeader(const uint8_t* data, size_t size) {
    if (data && size >= sizeof pngSignature &&
        std::memcmp(data, pngSignature, sizeof pngSignature) == 0) {
        return inspectPng(data, size);
    }
    if (data && size >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) {
        return inspectJpeg(data, size);
    }
    return ImageHeader();
}
