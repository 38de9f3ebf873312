// A structural look at PNG, JPEG and BMP bytes before a decoder sees them: a
// file cut short, or declaring a size larger than any image may have, is
// refused here on the bytes alone, before anything is allocated for it. Bytes
// of any other format are Unknown, and the image loader refuses them.
#pragma once

#include <cstddef>
#include <cstdint>

struct ImageHeader {
    enum Verdict {
        Unknown,   // none of PNG, JPEG, BMP
        Complete,  // the structure is whole; width and height are declared sizes
        Broken,    // truncated or malformed structure
    };
    enum Kind { None, Png, Jpeg, Bmp };
    Verdict verdict = Unknown;
    Kind kind = None;
    int64_t width = 0;
    int64_t height = 0;
};

// PNG: the chunks from IHDR to IEND lie inside the bytes. JPEG: the segments
// up to the first scan lie inside the bytes, a frame header gives the size,
// and an end-of-image marker follows the scan. BMP: uncompressed, with the
// headers, the palette and all rows inside the bytes.
ImageHeader inspectImageHeader(const uint8_t* data, size_t size);
