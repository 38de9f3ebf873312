// Hostile image files, byte by byte.
#include "tests/support/HostileImages.h"

#include <zlib.h>

#include <cstring>

namespace {

using Bytes = std::vector<uint8_t>;

Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void putBig32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

void putLittle16(Bytes& out, size_t at, uint32_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

void putLittle32(Bytes& out, size_t at, uint32_t v) {
    putLittle16(out, at, v & 0xFFFF);
    putLittle16(out, at + 2, v >> 16);
}

void pngChunk(Bytes& out, const char* type, const Bytes& data) {
    putBig32(out, uint32_t(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    putBig32(out, uint32_t(crc32(0, typed.data(), uInt(typed.size()))));
}

// A BMP with the given header fields and `pixelBytes` bytes after a 54-byte
// header.
Bytes bmp(int32_t width, int32_t height, int bits, int compression, size_t pixelBytes) {
    Bytes out(54 + pixelBytes, 0);
    out[0] = 'B';
    out[1] = 'M';
    putLittle32(out, 2, uint32_t(out.size()));
    putLittle32(out, 10, 54);
    putLittle32(out, 14, 40);
    putLittle32(out, 18, uint32_t(width));
    putLittle32(out, 22, uint32_t(height));
    putLittle16(out, 26, 1);
    putLittle16(out, 28, uint32_t(bits));
    putLittle32(out, 30, uint32_t(compression));
    return out;
}

}  // namespace

std::vector<uint8_t> pngOfZeros(int width, int height, bool badChecksum) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    putBig32(header, uint32_t(width));
    putBig32(header, uint32_t(height));
    header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey
    pngChunk(out, "IHDR", header);
    // Each row: filter byte 0 and `width` zero samples, compressed a row at a
    // time so that the raw image never sits in memory whole.
    z_stream stream;
    std::memset(&stream, 0, sizeof stream);
    deflateInit(&stream, Z_BEST_COMPRESSION);
    const Bytes row(size_t(width) + 1, 0);
    Bytes compressed;
    uint8_t buffer[65536];
    for (int y = 0; y < height; ++y) {
        stream.next_in = const_cast<Bytes::value_type*>(row.data());
        stream.avail_in = uInt(row.size());
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = buffer;
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            compressed.insert(compressed.end(), buffer,
                              buffer + (sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    // The zlib stream's own checksum (its last byte) spoilt; the chunk's CRC
    // still matches, so only decoding notices.
    if (badChecksum) compressed.back() ^= 0x5A;
    pngChunk(out, "IDAT", compressed);
    pngChunk(out, "IEND", {});
    return out;
}

std::vector<HostileImage> hostileImages() {
    const Bytes ten(10, 0x55);
    Bytes gif = text("GIF89a");
    gif.insert(gif.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xF7, 0, 0});  // 65535 x 65535, palette
    gif.resize(30, 0);
    Bytes gifFrame = text("GIF89a");
    gifFrame.insert(gifFrame.end(), {8,    0,    8,    0,    0, 0, 0, ',',  0,    0, 0,  0,
                                     0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 2, 0x44, 0x01, 0, ';'});
    Bytes tga(18, 0);
    tga[2] = 2;  // true colour
    putLittle16(tga, 12, 65535);
    putLittle16(tga, 14, 65535);
    tga[16] = 32;
    Bytes psd = text("8BPS");
    psd.insert(psd.end(), {0, 1, 0, 0, 0, 0, 0, 0, 0, 3});
    putBig32(psd, 30000);
    putBig32(psd, 30000);
    psd.insert(psd.end(), {0, 8, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Bytes jpegHuge = {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0xFF, 0xFF, 0xFF, 0xFF, 1, 1,    0x11,
                      0,    0xFF, 0xDA, 0,    8, 1,  1, 0,    0,    0x3F, 0,    0, 0xFF, 0xD9};
    return {
        {"short.ppm", text("P6\n4 4\n255\n") + ten, "cannot decode"},
        {"short.pgm", text("P5\n4 4\n255\n") + Bytes(3, 0), "cannot decode"},
        {"huge.pnm", text("P6\n12000 12000\n255\n") + ten, "cannot decode"},
        {"ascii.pbm", text("P1\n3 3\n1 0 1\n0 1 0\n1 0 1\n"), "cannot decode"},
        {"huge.gif", gif, "cannot decode"},
        {"frame.gif", gifFrame, "cannot decode"},
        {"huge.tga", tga, "cannot decode"},
        {"huge.psd", psd, "cannot decode"},
        {"header.tif", text("II*\0") + Bytes(20, 0xFF), "cannot decode"},
        {"icon.ico",
         Bytes{0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 32, 0, 0xFF, 0xFF, 0, 0, 22, 0, 0, 0},
         "cannot decode"},
        {"huge.bmp", bmp(65535, 65535, 24, 0, 16), "cannot decode"},
        {"negative.bmp", bmp(-4, 4, 24, 0, 64), "cannot decode"},
        {"rle.bmp", bmp(4, 4, 8, 1, 1024 + 16), "cannot decode"},
        {"short.bmp", bmp(4, 4, 24, 0, 47), "cannot decode"},
        {"odd-depth.bmp", bmp(4, 4, 7, 0, 64), "cannot decode"},
        {"wide.bmp", bmp(8192, 1, 32, 0, 8192 * 4), "is too large"},
        {"huge-frame.jpg", jpegHuge, "is too large"},
        {"cut.png",
         [] {
             Bytes png = pngOfZeros(64, 64);
             png.resize(png.size() - 20);
             return png;
         }(),
         "cannot decode"},
        {"bomb.png", pngOfZeros(8192, 8192), "is too large"},
        {"bad-data.png", pngOfZeros(16, 16, true), "cannot decode"},
    };
}
