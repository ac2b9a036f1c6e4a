/*
 * Turns encoded PNG or JPEG bytes, or an existing bitmap, into an image. fromData checks the byte
 * limit, picks a decoder by the leading bytes and takes the image's size from the decoded pixels.
 * Both decoders read the dimensions and test them against the pixel limit before they allocate,
 * and both write rows straight into a Bitmap of 8 bits per component. Failures of any decoder come
 * back as null.
 */
#include "platform/ui/Image.h"

#include "platform/ui/Bitmap.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

namespace plat {

namespace {

bool isPng(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    return bytes.size() >= 8 && std::memcmp(bytes.data(), kSignature, 8) == 0;
}

bool isJpeg(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// Uses libpng's simplified API, in which begin reads the header and finish decodes the pixels.
// Exits between the two must free the png_image themselves.
std::shared_ptr<Bitmap> decodePng(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        return nullptr;
    }
    // The product is taken in 64 bits: 65536 by 65536 would wrap to 0 in 32.
    const std::uint64_t pixels = std::uint64_t{image.width} * image.height;
    if (pixels == 0 || pixels > limits.maxPixels) {
        png_image_free(&image);
        return nullptr;
    }
    // Set between begin and finish, this makes libpng convert gray, palette and 16-bit files to
    // four bytes per pixel, matching the bitmap made below: 3 pixels take 12 bytes a row. Alpha is
    // not multiplied in here; surfaceFor does that when drawing.
    image.format = PNG_FORMAT_RGBA;
    auto bitmap = Bitmap::create(static_cast<long>(image.width), static_cast<long>(image.height), 8,
                                 Bitmap::ColorSpace::kRGB, true);
    if (!bitmap) {
        png_image_free(&image);
        return nullptr;
    }
    if (!png_image_finish_read(&image, nullptr, bitmap->data().data(),
                               static_cast<png_int_32>(bitmap->bytesPerRow()), nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    return bitmap;
}

// libjpeg reports fatal errors through error_exit, which must not return: it jumps back into
// decodeJpeg. A warning (truncated or corrupt data, which libjpeg would paper over with grey)
// fails the decoding too. No C++ object is made between the setjmp and a jump.
struct JpegErrors {
    // Must stay the first member: the handlers cast libjpeg's pointer to base back to the whole
    // struct to reach jump.
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// Plain functions of this file, not extern "C": a C name could be interposed by another
// library's handler of the same name.
void imageJpegError(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
}

void imageJpegMessage(j_common_ptr cinfo, int level) {
    // libjpeg passes -1 for a warning and 0 or more for trace messages, which are ignored.
    if (level < 0) {
        std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->jump, 1);
    }
}

// Decodes into a bitmap the caller has already made, and returns false on a jump, a limit or a
// mismatch. The caller owns cinfo and destroys it in either case, so no exit here cleans up.
bool decodeJpegInto(jpeg_decompress_struct& cinfo, std::span<const std::uint8_t> bytes,
                    const ImageLimits& limits, std::shared_ptr<Bitmap>& out) {
    JpegErrors* errors = reinterpret_cast<JpegErrors*>(cinfo.err);
    // Set before the first libjpeg call, since creating the decompressor can already report an
    // error.
    if (setjmp(errors->jump)) {
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    const bool gray = cinfo.jpeg_color_space == JCS_GRAYSCALE;
    // libjpeg turns YCCK into CMYK itself; files that are neither CMYK nor gray are asked for as
    // RGB. decodeJpeg sorts the colour spaces the same way, so the bitmap has the matching number
    // of samples.
    cinfo.out_color_space = cmyk ? JCS_CMYK : gray ? JCS_GRAYSCALE : JCS_RGB;
    const std::uint64_t pixels = std::uint64_t{cinfo.image_width} * cinfo.image_height;
    if (pixels == 0 || pixels > limits.maxPixels) {
        return false;
    }
    jpeg_start_decompress(&cinfo);
    // Scanlines are written without a bounds check of their own, so the bitmap must match the
    // decoder's output exactly. At 8 bits a row has no padding: 10 RGB pixels are 30 bytes in
    // both.
    if (!out || out->pixelsWide() != static_cast<long>(cinfo.output_width) ||
        out->pixelsHigh() != static_cast<long>(cinfo.output_height) ||
        out->samplesPerPixel() != cinfo.output_components) {
        return false;
    }
    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = out->data().data() + static_cast<std::size_t>(cinfo.output_scanline) *
                                                static_cast<std::size_t>(out->bytesPerRow());
        // Each call advances output_scanline, which moves the row pointer and ends the loop.
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    // Finishing can still raise a warning, which jumps and fails the image even though its rows
    // are filled.
    jpeg_finish_decompress(&cinfo);
    return true;
}

std::shared_ptr<Bitmap> decodeJpeg(std::span<const std::uint8_t> bytes, const ImageLimits& limits) {
    // The header is read once to size the bitmap, which must exist before the decoding jumps.
    jpeg_decompress_struct probe{};
    // Zeroed structs let jpeg_destroy_decompress run even when creation itself jumped out.
    JpegErrors probeErrors{};
    probe.err = jpeg_std_error(&probeErrors.base);
    probeErrors.base.error_exit = imageJpegError;
    probeErrors.base.emit_message = imageJpegMessage;
    // These are written only after the last call that can jump, so a bad header leaves them at
    // zero and the size check below refuses it.
    long width = 0;
    long height = 0;
    int space = 0;
    if (!setjmp(probeErrors.jump)) {
        jpeg_create_decompress(&probe);
        jpeg_mem_src(&probe, bytes.data(), static_cast<unsigned long>(bytes.size()));
        jpeg_read_header(&probe, TRUE);
        width = static_cast<long>(probe.image_width);
        height = static_cast<long>(probe.image_height);
        // 0 stands for gray, 1 for RGB and 2 for CMYK; the mapping to Bitmap::ColorSpace follows
        // below.
        space = probe.jpeg_color_space == JCS_CMYK || probe.jpeg_color_space == JCS_YCCK ? 2
                : probe.jpeg_color_space == JCS_GRAYSCALE                                ? 0
                                                                                         : 1;
    }
    jpeg_destroy_decompress(&probe);
    const std::uint64_t pixels =
        static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height);
    if (width < 1 || height < 1 || pixels > limits.maxPixels) {
        return nullptr;
    }
    const Bitmap::ColorSpace colorSpace = space == 2   ? Bitmap::ColorSpace::kCMYK
                                          : space == 0 ? Bitmap::ColorSpace::kGray
                                                       : Bitmap::ColorSpace::kRGB;
    std::shared_ptr<Bitmap> bitmap = Bitmap::create(width, height, 8, colorSpace, false);
    if (!bitmap) {
        return nullptr;
    }
    jpeg_decompress_struct cinfo{};
    JpegErrors errors{};
    cinfo.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = imageJpegError;
    errors.base.emit_message = imageJpegMessage;
    // bitmap is passed by reference and already owns its memory, so a jump inside skips no
    // destructor and a partly filled bitmap is simply released here.
    const bool ok = decodeJpegInto(cinfo, bytes, limits, bitmap);
    jpeg_destroy_decompress(&cinfo);
    return ok ? bitmap : nullptr;
}

} // namespace

std::shared_ptr<Image> Image::withSize(Size size) {
    return std::make_shared<Image>(size);
}

std::shared_ptr<Image> Image::fromData(std::span<const std::uint8_t> bytes,
                                       const ImageLimits& limits) {
    if (bytes.empty() || bytes.size() > limits.maxBytes) {
        return nullptr;
    }
    // Stays null for bytes of neither format, so unknown and undecodable data share one exit.
    std::shared_ptr<Bitmap> bitmap;
    if (isPng(bytes)) {
        bitmap = decodePng(bytes, limits);
    } else if (isJpeg(bytes)) {
        bitmap = decodeJpeg(bytes, limits);
    }
    if (!bitmap) {
        return nullptr;
    }
    // Read before the bitmap is moved away below. One pixel counts as one unit, whatever
    // resolution the file states.
    const Size size{static_cast<double>(bitmap->pixelsWide()),
                    static_cast<double>(bitmap->pixelsHigh())};
    return std::make_shared<Image>(size, std::move(bitmap));
}

std::shared_ptr<Image> Image::fromBitmap(const Bitmap& bitmap) {
    // Copies the pixels too, so later changes to the caller's bitmap do not reach the image. The
    // copy constructor needs no Key.
    auto copy = std::make_shared<Bitmap>(bitmap);
    const Size size{static_cast<double>(bitmap.pixelsWide()),
                    static_cast<double>(bitmap.pixelsHigh())};
    return std::make_shared<Image>(size, std::move(copy));
}

} // namespace plat
