#include "place/jpegDecode.h"

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

namespace host::detail {

namespace {

// libjpeg reports fatal errors by calling error_exit, which must not return: it jumps back to
// decodeJpeg. No C++ object is created between the setjmp and the jump.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

extern "C" void onJpegError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

extern "C" void onJpegMessage(j_common_ptr, int) {} // warnings are not printed

uint32_t argbWord(uint32_t r, uint32_t g, uint32_t b) {
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

} // namespace

bool decodeJpeg(const std::string& bytes, int32_t width, int32_t height, std::size_t maxMemory,
                std::vector<uint32_t>& argb, std::string& why) {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    std::vector<unsigned char> row; // sized before the jump point, freed on every path
    argb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    row.resize(static_cast<std::size_t>(width) * 4);

    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = onJpegError;
    err.base.emit_message = onJpegMessage;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        why = std::string("the JPEG data is damaged: ") + err.message;
        return false;
    }
    jpeg_create_decompress(&cinfo);
    cinfo.mem->max_memory_to_use = static_cast<long>(maxMemory);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&cinfo);
    if (static_cast<int64_t>(cinfo.output_width) != width ||
        static_cast<int64_t>(cinfo.output_height) != height || cinfo.output_components > 4) {
        jpeg_destroy_decompress(&cinfo);
        why = "the JPEG's frame size does not match its header";
        return false;
    }
    // CMYK samples under an APP14 marker are stored inverted (0 is full ink).
    bool inverted = cmyk && cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        unsigned char* rows[1] = {row.data()};
        std::size_t y = cinfo.output_scanline;
        if (jpeg_read_scanlines(&cinfo, rows, 1) != 1) {
            break;
        }
        uint32_t* out = argb.data() + y * static_cast<std::size_t>(width);
        for (std::size_t x = 0; x < static_cast<std::size_t>(width); ++x) {
            const unsigned char* p = row.data() + x * (cmyk ? 4 : 3);
            if (cmyk) {
                uint32_t c = inverted ? p[0] : 255u - p[0];
                uint32_t m = inverted ? p[1] : 255u - p[1];
                uint32_t ye = inverted ? p[2] : 255u - p[2];
                uint32_t k = inverted ? p[3] : 255u - p[3];
                // c, m, y, k now hold 255 - ink: a naive conversion to RGB.
                out[x] = argbWord(c * k / 255u, m * k / 255u, ye * k / 255u);
            } else {
                out[x] = argbWord(p[0], p[1], p[2]);
            }
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return true;
}

} // namespace host::detail
