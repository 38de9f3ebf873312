// JpegDecoder: libjpeg with a memory source, an error manager that jumps back
// here on the first error or corrupt-data warning, and a progress monitor
// that counts scans and looks for a stop signal. Everything the jump
// abandons lives in the heap-held Decoding or in libjpeg's own pools.
#include "resources/JpegDecoder.h"

#include <csetjmp>
#include <cstdio>
#include <memory>

// clang-format off
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "resources/Image.h"
#include "resources/StopSignals.h"

namespace {

struct Decoding {
    jpeg_decompress_struct decoder;
    jpeg_error_mgr errors;
    jpeg_source_mgr source;
    jpeg_progress_mgr progress;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
    Image* image = nullptr;
};

Decoding* decodingOf(j_common_ptr common) { return static_cast<Decoding*>(common->client_data); }

[[noreturn]] void stop(j_common_ptr common, const char* why) {
    Decoding* decoding = decodingOf(common);
    std::snprintf(decoding->message, sizeof decoding->message, "%s", why);
    std::longjmp(decoding->jump, 1);
}

[[noreturn]] void failWithLibraryMessage(j_common_ptr common) {
    char text[JMSG_LENGTH_MAX] = {};
    (*common->err->format_message)(common, text);
    stop(common, text);
}

// Warnings (level -1) are all about damaged data, but for two that only say
// a header field is of a newer or unknown kind.
void emitMessage(j_common_ptr common, int level) {
    if (level >= 0) return;  // trace messages
    const int code = common->err->msg_code;
    if (code == JWRN_JFIF_MAJOR || code == JWRN_ADOBE_XFORM) return;
    failWithLibraryMessage(common);
}

void startSource(j_decompress_ptr) {}
void endSource(j_decompress_ptr) {}

// The whole file is in the buffer from the start: asking for more means the
// image goes on past the end of the data.
boolean fillInput(j_decompress_ptr decoder) {
    stop(reinterpret_cast<j_common_ptr>(decoder), "the data ends before the image does");
}

void skipInput(j_decompress_ptr decoder, long count) {
    if (count <= 0) return;
    jpeg_source_mgr* source = decoder->src;
    if (static_cast<unsigned long>(count) > source->bytes_in_buffer)
        stop(reinterpret_cast<j_common_ptr>(decoder), "the data ends before the image does");
    source->next_input_byte += count;
    source->bytes_in_buffer -= static_cast<size_t>(count);
}

// Called for every row of blocks read or written, and so for every scan.
void checkProgress(j_common_ptr common) {
    const j_decompress_ptr decoder = reinterpret_cast<j_decompress_ptr>(common);
    if (decoder->input_scan_number > JpegDecoder::maxScans) {
        char why[64];
        std::snprintf(why, sizeof why, "more than %d scans", JpegDecoder::maxScans);
        stop(common, why);
    }
    if (StopSignals::requested()) stop(common, "stopped");
}

// CMYK as Adobe's programs write it (inverted) or plain.
uint32_t wordFromCmyk(const JSAMPLE* cmyk, bool inverted) {
    uint32_t c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
    if (!inverted) {
        c = 255 - c;
        m = 255 - m;
        y = 255 - y;
        k = 255 - k;
    }
    const uint32_t red = c * k / 255, green = m * k / 255, blue = y * k / 255;
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

}  // namespace

Image* JpegDecoder::decode(const uint8_t* data, size_t size) {
    why.clear();
    const std::unique_ptr<Decoding> decoding = std::make_unique<Decoding>();
    jpeg_decompress_struct& decoder = decoding->decoder;
    decoder.err = jpeg_std_error(&decoding->errors);
    decoding->errors.error_exit = failWithLibraryMessage;
    decoding->errors.emit_message = emitMessage;
    decoder.client_data = decoding.get();

    if (setjmp(decoding->jump)) {
        why = decoding->message;
        delete decoding->image;
        jpeg_destroy_decompress(&decoder);
        return nullptr;
    }
    jpeg_create_decompress(&decoder);
    decoding->source.next_input_byte = data;
    decoding->source.bytes_in_buffer = size;
    decoding->source.init_source = startSource;
    decoding->source.fill_input_buffer = fillInput;
    decoding->source.skip_input_data = skipInput;
    decoding->source.resync_to_restart = jpeg_resync_to_restart;
    decoding->source.term_source = endSource;
    decoder.src = &decoding->source;
    decoding->progress.progress_monitor = checkProgress;
    decoder.progress = &decoding->progress;

    if (jpeg_read_header(&decoder, TRUE) != JPEG_HEADER_OK)
        stop(reinterpret_cast<j_common_ptr>(&decoder), "holds tables but no image");
    if (decoder.image_width == 0 || decoder.image_height == 0 ||
        !isAllowedImageFileSize(decoder.image_width, decoder.image_height))
        stop(reinterpret_cast<j_common_ptr>(&decoder), "is too large");
    const bool cmyk = decoder.jpeg_color_space == JCS_CMYK || decoder.jpeg_color_space == JCS_YCCK;
    // BGRA bytes are the little-endian 0xAARRGGBB words of an Image, alpha 255.
    decoder.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    jpeg_start_decompress(&decoder);

    const int width = static_cast<int>(decoder.output_width);
    const int height = static_cast<int>(decoder.output_height);
    decoding->image = new Image(width, height);
    Image* image = decoding->image;
    if (image->width() != width || image->height() != height || decoder.output_components != 4)
        stop(reinterpret_cast<j_common_ptr>(&decoder), "cannot be held in memory");

    const j_common_ptr common = reinterpret_cast<j_common_ptr>(&decoder);
    JSAMPARRAY rows =
        static_cast<JSAMPARRAY>((*decoder.mem->alloc_small)(common, JPOOL_IMAGE, sizeof(JSAMPROW)));
    JSAMPARRAY cmykRow = cmyk ? (*decoder.mem->alloc_sarray)(common, JPOOL_IMAGE,
                                                             static_cast<JDIMENSION>(width) * 4, 1)
                              : nullptr;
    while (decoder.output_scanline < decoder.output_height) {
        const JDIMENSION y = decoder.output_scanline;
        uint32_t* words = image->pixels() + static_cast<size_t>(y) * width;
        rows[0] = cmyk ? cmykRow[0] : reinterpret_cast<JSAMPROW>(words);
        // The source never suspends, so every call gives its row.
        if (jpeg_read_scanlines(&decoder, rows, 1) != 1) stop(common, "gave no row");
        if (cmyk) {
            for (int x = 0; x < width; ++x)
                words[x] = wordFromCmyk(cmykRow[0] + 4 * x, decoder.saw_Adobe_marker);
        }
    }
    jpeg_finish_decompress(&decoder);
    jpeg_destroy_decompress(&decoder);
    decoding->image = nullptr;
    return image;
}
