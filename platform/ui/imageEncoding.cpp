/*
 * Compresses a bitmap to JPEG in memory through libjpeg, one row at a time. jpegDataWithBitmap
 * checks the arguments and holds the row buffer, the error state and the compressor; encodeInto
 * makes the libjpeg calls in the order the library demands. A libjpeg error leaves by longjmp into
 * encodeInto, which then returns false, and the caller turns that into an empty result.
 */
#include "platform/ui/imageEncoding.h"

#include "platform/ui/Bitmap.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jpeglib.h>

namespace plat {

namespace {

// libjpeg's error_exit must not return; it jumps back into encodeInto. No C++ object is made
// between the setjmp and a jump.
struct JpegErrors {
    // Must stay the first member: cinfo.err points at base, and the casts back to JpegErrors rely
    // on both sharing one address.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void encodeJpegError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
}

// The buffer comes from libjpeg's malloc, so it needs free and not delete.
struct MallocFree {
    void operator()(unsigned char* p) const { std::free(p); }
};

bool encodeInto(jpeg_compress_struct& cinfo, const Bitmap& bitmap, int quality,
                const std::vector<std::uint8_t>& row, unsigned char** out, unsigned long* size) {
    // Set before jpeg_create_compress, because that call can already raise an error. setjmp gives
    // 0 here and 1 after a jump.
    if (setjmp(reinterpret_cast<JpegErrors*>(cinfo.err)->jump)) {
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out, size);
    cinfo.image_width = static_cast<JDIMENSION>(bitmap.pixelsWide());
    cinfo.image_height = static_cast<JDIMENSION>(bitmap.pixelsHigh());
    const long colours = bitmap.samplesPerPixel() - (bitmap.hasAlpha() ? 1 : 0);
    cinfo.input_components = static_cast<int>(colours);
    // The colour space must be known before jpeg_set_defaults, which derives its settings from it.
    // RGB with alpha has 4 samples but 3 colours, so it is encoded as RGB.
    cinfo.in_color_space = colours == 1 ? JCS_GRAYSCALE : colours == 3 ? JCS_RGB : JCS_CMYK;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    const long samples = bitmap.samplesPerPixel();
    auto* line = const_cast<std::uint8_t*>(row.data());
    // jpeg_write_scanlines advances next_scanline, so the loop keeps no counter of its own.
    while (cinfo.next_scanline < cinfo.image_height) {
        const std::uint8_t* source =
            bitmap.data().data() + static_cast<std::size_t>(cinfo.next_scanline) *
                                       static_cast<std::size_t>(bitmap.bytesPerRow());
        for (long x = 0; x < bitmap.pixelsWide(); ++x) {
            for (long c = 0; c < colours; ++c) {
                // The source steps by all samples and the target by colours, which drops a last
                // alpha sample: with RGBA, pixel 2 is read from bytes 8 to 10 and written to bytes
                // 6 to 8.
                line[x * colours + c] = source[x * samples + c];
            }
        }
        JSAMPROW rows[1] = {line};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

} // namespace

std::optional<std::vector<std::uint8_t>> jpegDataWithBitmap(const Bitmap& bitmap, int quality) {
    if (bitmap.bitsPerComponent() != 8 || quality < 0 || quality > 100) {
        return std::nullopt;
    }
    const long colours = bitmap.samplesPerPixel() - (bitmap.hasAlpha() ? 1 : 0);
    // The row buffer exists before the setjmp, so a jump leaves nothing to unwind.
    const std::vector<std::uint8_t> row(static_cast<std::size_t>(bitmap.pixelsWide() * colours));
    jpeg_compress_struct cinfo{};
    JpegErrors errors{};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = encodeJpegError;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    const bool ok = encodeInto(cinfo, bitmap, quality, row, &buffer, &size);
    // Runs after success and failure alike; the zeroed cinfo allows it even when creation stopped
    // early.
    jpeg_destroy_compress(&cinfo);
    const std::unique_ptr<unsigned char, MallocFree> owned(buffer);
    if (!ok || buffer == nullptr) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(buffer, buffer + size);
}

} // namespace plat
