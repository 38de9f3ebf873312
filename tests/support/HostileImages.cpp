// Hostile image files, byte by byte.
#include "tests/support/HostileImages.h"

#include <zlib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// clang-format off
#include <jpeglib.h>
// clang-format on

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the string's characters without a terminating zero.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Takes the left side by value, so each + builds a new vector; used to join headers and payloads.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Appends most significant byte first, as PNG lengths and CRCs are stored; for example 13 gives 00
// 00 00 0D.
void putBig32(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}

// Overwrites two bytes in place and never grows the vector, so `at + 1` must already be inside it;
// only the low 16 bits are kept.
void putLittle16(Bytes& out, size_t at, uint32_t v) {
    out[at] = uint8_t(v);
    out[at + 1] = uint8_t(v >> 8);
}

// Low half first; for example 54 gives 36 00 00 00.
void putLittle32(Bytes& out, size_t at, uint32_t v) {
    putLittle16(out, at, v & 0xFFFF);
    putLittle16(out, at + 2, v >> 16);
}

// The length counts only the data, while the CRC covers type and data together, hence the separate
// `typed` buffer; an IEND chunk with no data comes to 12 bytes.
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
    // A 14-byte file header plus a 40-byte info header make 54; the pixel bytes after them are all
    // zero.
    Bytes out(54 + pixelBytes, 0);
    out[0] = 'B';
    out[1] = 'M';
    // Writes the file size, the pixel offset (54) and the info header size (40).
    putLittle32(out, 2, uint32_t(out.size()));
    putLittle32(out, 10, 54);
    putLittle32(out, 14, 40);
    // Width and height are signed in the format and stored here as their raw 32-bit patterns, so a
    // negative width reaches the file as it is.
    putLittle32(out, 18, uint32_t(width));
    putLittle32(out, 22, uint32_t(height));
    putLittle16(out, 26, 1);
    putLittle16(out, 28, uint32_t(bits));
    putLittle32(out, 30, uint32_t(compression));
    return out;
}

// No bounds check: the caller must ensure at + 4 <= size.
uint32_t big32(const Bytes& bytes, size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 |
           uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// The pattern's colour at (x, y): gradients with a ripple, so that the
// compressed data is neither trivial nor noise.
void patternAt(int x, int y, int width, int height, uint8_t rgb[3]) {
    // The ripple swings by ±40, so the values can fall outside 0–255 near the edges.
    const double ripple = 40 * std::sin(x * 0.3) * std::cos(y * 0.2);
    const double values[3] = {255.0 * x / width + ripple, 255.0 * y / height - ripple,
                              128 + ripple * 2};
    // Clamped before conversion, because turning an out-of-range double into uint8_t is undefined.
    for (int c = 0; c < 3; ++c) rgb[c] = uint8_t(std::fmax(0, std::fmin(255, values[c])));
}

// Offsets of the chunk of `type` in a PNG: where its length field starts.
size_t pngChunkAt(const Bytes& png, const char* type) {
    // Starts after the 8-byte signature and steps over 12 bytes of length, type and CRC plus the
    // data; returns 0 when the type is absent, which can never be a real chunk offset.
    for (size_t at = 8; at + 8 <= png.size();) {
        if (std::memcmp(png.data() + at + 4, type, 4) == 0) return at;
        at += 12 + big32(png, at);
    }
    return 0;
}

// The chunk at `at` given new data, length and CRC made to match.
Bytes withChunkData(const Bytes& png, size_t at, const Bytes& data) {
    // Rebuilds the file from the bytes before the chunk, a new chunk from pngChunk, and everything
    // after the old chunk's 12 + length bytes.
    const size_t length = big32(png, at);
    const std::string type(png.begin() + long(at) + 4, png.begin() + long(at) + 8);
    Bytes out(png.begin(), png.begin() + long(at));
    pngChunk(out, type.c_str(), data);
    out.insert(out.end(), png.begin() + long(at + 12 + length), png.end());
    return out;
}

// The data sits between the 8 bytes of length and type and the 4-byte CRC.
Bytes chunkData(const Bytes& png, size_t at) {
    return Bytes(png.begin() + long(at) + 8, png.begin() + long(at + 8 + big32(png, at)));
}

// Where the entropy-coded data of a JPEG's first scan starts.
size_t firstScanData(const Bytes& jpeg) {
    // Walks segments from just after SOI; each segment's two-byte big-endian length counts itself
    // but not the marker, so the next one starts at at + 2 + length. For SOS, that same sum is
    // where the coded data begins. Returns 0 when no scan is found.
    for (size_t at = 2; at + 4 <= jpeg.size();) {
        const size_t length = size_t(jpeg[at + 2]) << 8 | jpeg[at + 3];
        if (jpeg[at + 1] == 0xDA) return at + 2 + length;
        at += 2 + length;
    }
    return 0;
}

// Where the nth scan (from 1) starts: its FF DA marker.
size_t scanMarker(const Bytes& jpeg, int nth) {
    // Scans byte by byte, because coded data between scans has no length; inside it an FF is
    // always followed by a stuffed 00, so FF DA marks only a real scan. Returns 0 when there are
    // fewer than `nth` scans.
    int seen = 0;
    for (size_t at = 2; at + 1 < jpeg.size(); ++at)
        if (jpeg[at] == 0xFF && jpeg[at + 1] == 0xDA && ++seen == nth) return at;
    return 0;
}

// `length` must not exceed the vector's size.
Bytes cut(const Bytes& bytes, size_t length) {
    return Bytes(bytes.begin(), bytes.begin() + long(length));
}

// The end-of-image marker is appended to some cut files, so the decoder meets a proper end right
// after data that breaks off.
const Bytes endOfImage = {0xFF, 0xD9};

}  // namespace

std::vector<uint8_t> patternJpeg(int width, int height, bool progressive, bool everyScan) {
    jpeg_compress_struct encoder;
    jpeg_error_mgr errors;
    encoder.err = jpeg_std_error(&errors);
    jpeg_create_compress(&encoder);
    // jpeg_mem_dest allocates the output buffer. The bytes are copied out, the encoder is
    // destroyed, and only then is the buffer freed.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&encoder, &buffer, &size);
    encoder.image_width = JDIMENSION(width);
    encoder.image_height = JDIMENSION(height);
    // Every-scan mode encodes one grey component, because its scan script names component 0 only.
    encoder.input_components = everyScan ? 1 : 3;
    encoder.in_color_space = everyScan ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&encoder);
    jpeg_set_quality(&encoder, 90, TRUE);
    std::vector<jpeg_scan_info> scans;
    if (everyScan) {
        // DC, then each AC coefficient: a first scan of its top bits, then
        // one refinement per bit (libjpeg allows 10 for 8-bit samples).
        for (int k = 0; k < 64; ++k) {
            // For coefficient k, one first scan with Ss = Se = k and Al = 10, then ten refinements
            // from Ah = 10, Al = 9 down to Ah = 1, Al = 0: 11 scans per coefficient, 704 in all.
            scans.push_back({1, {0, 0, 0, 0}, k, k, 0, 10});
            for (int bit = 10; bit >= 1; --bit)
                scans.push_back({1, {0, 0, 0, 0}, k, k, bit, bit - 1});
        }
        // libjpeg keeps this pointer, so `scans` must live until jpeg_finish_compress, which it
        // does as a local here.
        encoder.scan_info = scans.data();
        encoder.num_scans = int(scans.size());
    } else if (progressive) {
        jpeg_simple_progression(&encoder);
    }
    jpeg_start_compress(&encoder, TRUE);
    // Sized for three channels; grey mode fills only the first `width` bytes.
    std::vector<uint8_t> row(size_t(width) * 3);
    while (encoder.next_scanline < encoder.image_height) {
        const int y = int(encoder.next_scanline);
        for (int x = 0; x < width; ++x) {
            uint8_t rgb[3];
            patternAt(x, y, width, height, rgb);
            // Flat grey: every scan after the first is a run of empty blocks,
            // so the file stays small however large the picture.
            if (everyScan)
                row[size_t(x)] = 128;
            else
                std::memcpy(&row[size_t(x) * 3], rgb, 3);
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&encoder, rows, 1);
    }
    jpeg_finish_compress(&encoder);
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&encoder);
    std::free(buffer);
    return out;
}

std::vector<uint8_t> patternPng(int width, int height) {
    // The fixed 8-byte PNG signature; chunks follow from offset 8.
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    putBig32(header, uint32_t(width));
    putBig32(header, uint32_t(height));
    // Bit depth 8, colour type 2, then compression, filter and interlace all 0.
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
    pngChunk(out, "IHDR", header);
    Bytes raw;
    for (int y = 0; y < height; ++y) {
        // Each raw row is a filter byte plus 3 bytes per pixel: 289 bytes for a width of 96.
        raw.push_back(0);  // no filter
        for (int x = 0; x < width; ++x) {
            uint8_t rgb[3];
            patternAt(x, y, width, height, rgb);
            raw.insert(raw.end(), rgb, rgb + 3);
        }
    }
    // compressBound gives the worst-case size, so the single compress2 call has room; compress2
    // then shrinks packedSize to the real length at level 9.
    uLongf packedSize = compressBound(uLong(raw.size()));
    Bytes packed(packedSize);
    compress2(packed.data(), &packedSize, raw.data(), uLong(raw.size()), 9);
    packed.resize(packedSize);
    pngChunk(out, "IDAT", packed);
    pngChunk(out, "IEND", {});
    return out;
}

std::vector<HostileImage> plantedImages() {
    // One 96 × 64 pattern in three forms: baseline JPEG, progressive JPEG and PNG.
    const Bytes jpeg = patternJpeg(96, 64, false);
    const Bytes progressive = patternJpeg(96, 64, true);
    const Bytes png = patternPng(96, 64);

    // JPEG: the scan data cut, or changed, between its start and its end.
    const size_t scan = firstScanData(jpeg);
    // The length leaves out the 2-byte end-of-image marker.
    const size_t scanLength = jpeg.size() - 2 - scan;
    Bytes flipped = jpeg;
    // XORs eight bytes with 0x3C, at 10% to 80% of the scan data.
    for (size_t k = 1; k <= 8; ++k) {
        uint8_t& byte = flipped[scan + scanLength * k / 10];
        // Never make or break a marker (FF, and the 00 stuffed after one).
        if (byte != 0xFF && byte != 0x00 && (byte ^ 0x3C) != 0xFF) byte ^= 0x3C;
    }
    // Cutting halfway between the third and fourth scan markers keeps two whole scans and part of
    // the third.
    const size_t thirdScan = scanMarker(progressive, 3);
    const size_t fourthScan = scanMarker(progressive, 4);

    // PNG: the one IDAT chunk's data cut or changed, its CRC made to match;
    // the header's size changed, its CRC made to match.
    const size_t idat = pngChunkAt(png, "IDAT");
    const Bytes packed = chunkData(png, idat);
    Bytes broken = packed;
    // Four bytes of the compressed data, at fifths of its length, are XORed with 0x5A;
    // withChunkData then gives the chunk a matching CRC.
    for (size_t k = 1; k <= 4; ++k) broken[packed.size() * k / 5] ^= 0x5A;
    Bytes badCrc = png;
    // idat + 8 + data length is the CRC's first byte; inverting it breaks the CRC but leaves the
    // data intact.
    badCrc[idat + 8 + packed.size()] ^= 0xFF;
    // Rewrites both width and height in a copy of IHDR, which always sits at offset 8, and gives
    // it a fresh CRC.
    auto withHeight = [&](uint32_t width, uint32_t height) {
        Bytes header = chunkData(png, 8);
        for (int i = 0; i < 4; ++i) {
            header[size_t(i)] = uint8_t(width >> (24 - 8 * i));
            header[size_t(4 + i)] = uint8_t(height >> (24 - 8 * i));
        }
        return withChunkData(png, 8, header);
    };

    const char* const jpegCut = "is cut short or has a broken segment";
    const char* const pngCut = "is cut short or has a broken chunk";
    const char* const hitMarker = "Corrupt JPEG data: premature end of data segment";
    // Cuts at 100 bytes land in the headers, while dropping the last 2 bytes removes only the end
    // marker. Cut scans followed by an end marker reach a marker too early, hence hitMarker.
    return {
        {"cut-header.jpg", cut(jpeg, 100), "cannot decode", jpegCut},
        {"cut-quarter.jpg", cut(jpeg, jpeg.size() / 4), "cannot decode", jpegCut},
        {"cut-half.jpg", cut(jpeg, jpeg.size() / 2), "cannot decode", jpegCut},
        {"no-end.jpg", cut(jpeg, jpeg.size() - 2), "cannot decode", jpegCut},
        {"cut-scan-ended.jpg", cut(jpeg, scan + scanLength / 2) + endOfImage, "cannot decode",
         hitMarker},
        {"cut-scan-start.jpg", cut(jpeg, scan + 1) + endOfImage, "cannot decode", hitMarker},
        {"progressive-cut.jpg", cut(progressive, (thirdScan + fourthScan) / 2), "cannot decode",
         jpegCut},
        {"progressive-cut-ended.jpg", cut(progressive, (thirdScan + fourthScan) / 2) + endOfImage,
         "cannot decode", hitMarker},
        {"flipped-scan.jpg", flipped, "cannot decode",
         "Corrupt JPEG data: 45 extraneous bytes before marker 0xd9"},
        {"every-scan.jpg", patternJpeg(64, 64, true, true), "cannot decode", "more than 64 scans"},
        {"cut-quarter.png", cut(png, png.size() / 4), "cannot decode", pngCut},
        {"cut-half.png", cut(png, png.size() / 2), "cannot decode", pngCut},
        {"no-end.png", cut(png, png.size() - 12), "cannot decode", pngCut},
        {"cut-idat.png", withChunkData(png, idat, cut(packed, packed.size() / 2)), "cannot decode",
         "Not enough image data"},
        {"broken-idat.png", withChunkData(png, idat, broken), "cannot decode",
         "IDAT: incorrect data check"},
        {"idat-crc.png", badCrc, "cannot decode", "IDAT: CRC error"},
        {"taller-ihdr.png", withHeight(96, 128), "cannot decode", "Not enough image data"},
        {"shorter-ihdr.png", withHeight(96, 32), "cannot decode", "IDAT: Too much image data"},
        {"wider-ihdr.png", withHeight(200, 64), "cannot decode", "bad adaptive filter value"},
    };
}

// The rows are all zeros, so even a very large picture compresses to a small file.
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
    // Zeroing leaves the allocator fields null, which tells zlib to use its default allocators.
    std::memset(&stream, 0, sizeof stream);
    deflateInit(&stream, Z_BEST_COMPRESSION);
    // One zero row, fed to deflate for every line.
    const Bytes row(size_t(width) + 1, 0);
    Bytes compressed;
    // Output goes through a 64 KiB buffer that is emptied into `compressed` after each deflate
    // call.
    uint8_t buffer[65536];
    for (int y = 0; y < height; ++y) {
        stream.next_in = const_cast<Bytes::value_type*>(row.data());
        stream.avail_in = uInt(row.size());
        // Only the last row finishes the stream, so the zlib trailer is written once, at the end.
        const int flush = y + 1 == height ? Z_FINISH : Z_NO_FLUSH;
        // A buffer that comes back full may mean deflate holds more output, so the loop calls it
        // again until some space is left over.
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
    // The chunk's CRC is computed after any spoiling, so it matches the altered bytes.
    pngChunk(out, "IDAT", compressed);
    pngChunk(out, "IEND", {});
    return out;
}

std::vector<HostileImage> hostileImages() {
    const char* const notImage = "is not a PNG, JPEG or BMP image";
    // Ten bytes is less than the 48 that a 4 × 4 P6 image needs.
    const Bytes ten(10, 0x55);
    Bytes gif = text("GIF89a");
    gif.insert(gif.end(), {0xFF, 0xFF, 0xFF, 0xFF, 0xF7, 0, 0});  // 65535 x 65535, palette
    // Padded with zeros to 30 bytes.
    gif.resize(30, 0);
    Bytes gifFrame = text("GIF89a");
    gifFrame.insert(gifFrame.end(), {8,    0,    8,    0,    0, 0, 0, ',',  0,    0, 0,  0,
                                     0xFF, 0xFF, 0xFF, 0xFF, 0, 2, 2, 0x44, 0x01, 0, ';'});
    Bytes tga(18, 0);
    tga[2] = 2;  // true colour
    // Width and height are both 65535 at 32 bits per pixel.
    putLittle16(tga, 12, 65535);
    putLittle16(tga, 14, 65535);
    tga[16] = 32;
    Bytes psd = text("8BPS");
    psd.insert(psd.end(), {0, 1, 0, 0, 0, 0, 0, 0, 0, 3});
    // Height and width are both 30000.
    putBig32(psd, 30000);
    putBig32(psd, 30000);
    psd.insert(psd.end(), {0, 8, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    Bytes jpegHuge = {0xFF, 0xD8, 0xFF, 0xC0, 0, 11, 8, 0xFF, 0xFF, 0xFF, 0xFF, 1, 1,    0x11,
                      0,    0xFF, 0xDA, 0,    8, 1,  1, 0,    0,    0x3F, 0,    0, 0xFF, 0xD9};
    // wide.bmp, huge-frame.jpg and bomb.png carry only "is too large"; bomb.png's raw image would
    // be 8192 × 8193 bytes from a small file.
    return {
        {"short.ppm", text("P6\n4 4\n255\n") + ten, "cannot decode", notImage},
        {"short.pgm", text("P5\n4 4\n255\n") + Bytes(3, 0), "cannot decode", notImage},
        {"huge.pnm", text("P6\n12000 12000\n255\n") + ten, "cannot decode", notImage},
        {"ascii.pbm", text("P1\n3 3\n1 0 1\n0 1 0\n1 0 1\n"), "cannot decode", notImage},
        {"huge.gif", gif, "cannot decode", notImage},
        {"frame.gif", gifFrame, "cannot decode", notImage},
        {"huge.tga", tga, "cannot decode", notImage},
        {"huge.psd", psd, "cannot decode", notImage},
        {"header.tif", text("II*\0") + Bytes(20, 0xFF), "cannot decode", notImage},
        {"icon.ico",
         Bytes{0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 32, 0, 0xFF, 0xFF, 0, 0, 22, 0, 0, 0},
         "cannot decode", notImage},
        {"huge.bmp", bmp(65535, 65535, 24, 0, 16), "cannot decode", "is too large"},
        {"negative.bmp", bmp(-4, 4, 24, 0, 64), "cannot decode", "has a broken header"},
        {"rle.bmp", bmp(4, 4, 8, 1, 1024 + 16), "cannot decode", "is compressed"},
        {"short.bmp", bmp(4, 4, 24, 0, 47), "cannot decode", "the data ends before the image does"},
        {"odd-depth.bmp", bmp(4, 4, 7, 0, 64), "cannot decode",
         "has a pixel depth this cannot read"},
        {"wide.bmp", bmp(8192, 1, 32, 0, 8192 * 4), "is too large"},
        {"huge-frame.jpg", jpegHuge, "is too large"},
        {"cut.png",
         [] {
             // Dropping 20 bytes removes IEND (12 bytes), the IDAT CRC (4 bytes) and the last 4
             // bytes of its data.
             Bytes png = pngOfZeros(64, 64);
             png.resize(png.size() - 20);
             return png;
         }(),
         "cannot decode", "is cut short or has a broken chunk"},
        {"bomb.png", pngOfZeros(8192, 8192), "is too large"},
        {"bad-data.png", pngOfZeros(16, 16, true), "cannot decode", "IDAT: incorrect data check"},
    };
}
