// libjpeg encoder front end: memory destination, fixed settings, so the same
// picture always gives the same bytes.
#include "tools/images/JpegWriter.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "picture/Picture.h"

namespace {

// The libjpeg error manager must stay the first member, so onError can cast the library's err
// pointer back to ErrorManager and reach the jump buffer.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// Takes the place of libjpeg's default error_exit, which ends the process: it prints the library's
// message, then long-jumps back to the setjmp in encodeJpeg and never returns to libjpeg.
void onError(j_common_ptr info) {
    char message[JMSG_LENGTH_MAX];
    info->err->format_message(info, message);
    std::fprintf(stderr, "jpeg: %s\n", message);
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}

}  // namespace

// Works on an RGB copy of the picture (three bytes per pixel, rows packed back to back), which the
// scanline loop below indexes directly.
std::vector<uint8_t> encodeJpeg(const Picture& picture, int quality) {
    std::vector<uint8_t> rgb = picture.rgbBytes();
    std::vector<uint8_t> result;

    jpeg_compress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Non-zero only after onError jumps here; the compressor and any output buffer jpeg_mem_dest
    // has allocated are released, and the empty vector reports the failure.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return {};
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = picture.width();
    info.image_height = picture.height();
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.optimize_coding = TRUE;
    // Set after jpeg_set_defaults, which chooses 2×2 chroma subsampling; factor 1 on every
    // component keeps full-resolution chroma.
    for (int c = 0; c < info.num_components; ++c) {
        info.comp_info[c].h_samp_factor = 1;
        info.comp_info[c].v_samp_factor = 1;
    }
    jpeg_start_compress(&info, TRUE);
    const int stride = picture.width() * 3;
    while (info.next_scanline < info.image_height) {
        // For example, a 640-pixel-wide picture has a stride of 1920, so scanline 2 starts at byte
        // 3840.
        JSAMPROW row = rgb.data() + size_t(info.next_scanline) * stride;
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // The encoded bytes are copied out before the malloc'd buffer is freed.
    result.assign(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return result;
}
