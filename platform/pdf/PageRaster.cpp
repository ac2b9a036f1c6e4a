/*
 * Renders one page of a PDF file to a bitmap by running Ghostscript and decoding the image it
 * returns. The pixel size is worked out once from the crop box, then passed to Ghostscript and to
 * the decoder, which refuses an image of other dimensions. RGBA output travels as PNG and is
 * premultiplied after decoding, while CMYK travels as uncompressed PAM and is copied as it is. Any
 * failure along the way gives a null pointer.
 */
#include "platform/pdf/PageRaster.h"

#include "platform/pdf/detail/ghostscript.h"
#include "platform/ui/Bitmap.h"

#include <charconv>
#include <cstring>
#include <string_view>

#include <png.h>

namespace plat::pdf {

namespace {

struct RasterSize {
    long width = 0;
    long height = 0;
};

// The crop box truncated to whole pixels; nothing when empty or beyond the limits.
std::optional<RasterSize> rasterSize(const Page& page, const RasterLimits& limits) {
    const double w = page.cropBox().size.width;
    const double h = page.cropBox().size.height;
    // Also refuses NaN.
    if (!(w >= 1 && h >= 1) || w > 1e9 || h > 1e9) {
        return std::nullopt;
    }
    // Fractions are cut off, not rounded: a box 595.9 wide gives 595 pixels. The bound of 1e9
    // above keeps the casts in range and the product, at most 1e18, within 64 bits.
    const RasterSize size{static_cast<long>(w), static_cast<long>(h)};
    const auto pixels =
        static_cast<std::uint64_t>(size.width) * static_cast<std::uint64_t>(size.height);
    // A page opened from memory has no path, so there is no file for Ghostscript to read.
    if (pixels > limits.maxPixels || page.documentPath().empty()) {
        return std::nullopt;
    }
    return size;
}

std::optional<std::string> render(const Page& page, const RasterSize& size,
                                  const RasterLimits& limits, const std::string& device,
                                  std::size_t maxOutput) {
    // At 72 dots per inch one point is one pixel, so the crop box size serves directly as the
    // pixel size. First and last page are the same number, which limits the output to a single
    // image.
    const std::vector<std::string> options = {
        "-r72",
        "-dUseCropBox",
        "-g" + std::to_string(size.width) + "x" + std::to_string(size.height),
        "-dFIXEDMEDIA",
        "-dPDFFitPage",
        "-dFirstPage=" + std::to_string(page.number()),
        "-dLastPage=" + std::to_string(page.number()),
    };
    return detail::runGhostscript(device, options, page.documentPath(), limits.timeLimit,
                                  maxOutput);
}

std::size_t rawBytes(const RasterSize& size) {
    // Both formats use four bytes per pixel, so 612 x 792 needs 1,938,816 bytes.
    return static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 4;
}

// One header line of a PAM file: its text, the reading position moved past it.
std::optional<std::string_view> headerLine(std::string_view bytes, std::size_t& at) {
    const std::size_t end = bytes.find('\n', at);
    // The length bound rejects binary data that merely has a newline somewhere further on. The
    // position stays unchanged on failure.
    if (end == std::string_view::npos || end - at > 256) {
        return std::nullopt;
    }
    const std::string_view line = bytes.substr(at, end - at);
    at = end + 1;
    return line;
}

long headerNumber(std::string_view line, std::string_view key) {
    // The key must be followed by one space and then digits up to the end of the line: "WIDTH 612"
    // gives 612, while "WIDTH 612x" gives -1, which matches no expected size.
    if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ' ') {
        return -1;
    }
    long value = -1;
    const char* first = line.data() + key.size() + 1;
    const auto [end, error] = std::from_chars(first, line.data() + line.size(), value);
    return error == std::errc{} && end == line.data() + line.size() ? value : -1;
}

// The pixels of a 4-channel, 8-bit PAM image of the expected size.
std::shared_ptr<Bitmap> readCmykPam(std::string_view bytes, const RasterSize& size) {
    std::size_t at = 0;
    auto line = headerLine(bytes, at);
    if (!line || *line != "P7") {
        return nullptr;
    }
    long width = -1;
    long height = -1;
    long depth = -1;
    long maxval = -1;
    // Fields may come in any order and unknown lines are skipped; the count stops a header that
    // never ends.
    for (int lines = 0; lines < 32; ++lines) {
        line = headerLine(bytes, at);
        if (!line) {
            return nullptr;
        }
        if (*line == "ENDHDR") {
            // Fields that were missing are still -1 and fail here. The position never passes the
            // end of the data, so the subtraction cannot wrap.
            if (width != size.width || height != size.height || depth != 4 || maxval != 255 ||
                bytes.size() - at < rawBytes(size)) {
                return nullptr;
            }
            auto bitmap =
                Bitmap::create(size.width, size.height, 8, Bitmap::ColorSpace::kCMYK, false);
            if (!bitmap) {
                return nullptr;
            }
            // A single copy for the whole image relies on bitmap rows having no padding between
            // them.
            std::memcpy(bitmap->data().data(), bytes.data() + at, rawBytes(size));
            return bitmap;
        }
        if (line->starts_with("WIDTH")) {
            width = headerNumber(*line, "WIDTH");
        } else if (line->starts_with("HEIGHT")) {
            height = headerNumber(*line, "HEIGHT");
        } else if (line->starts_with("DEPTH")) {
            depth = headerNumber(*line, "DEPTH");
        } else if (line->starts_with("MAXVAL")) {
            maxval = headerNumber(*line, "MAXVAL");
        }
    }
    return nullptr;
}

// RGBA PNG into a premultiplied bitmap of the expected size.
std::shared_ptr<Bitmap> readRgbaPng(std::string_view bytes, const RasterSize& size) {
    png_image image;
    // libpng requires the structure to be zeroed and its version set before reading begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        return nullptr;
    }
    auto bitmap = Bitmap::create(size.width, size.height, 8, Bitmap::ColorSpace::kRGB, true);
    // The size must match before the pixels are read, because libpng writes as many rows as the
    // PNG has into a buffer made for the expected size.
    if (!bitmap || static_cast<long>(image.width) != size.width ||
        static_cast<long>(image.height) != size.height) {
        png_image_free(&image);
        return nullptr;
    }
    // Set after the header is read, since that step fills in the file's own format; libpng then
    // converts to RGBA.
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_finish_read(&image, nullptr, bitmap->data().data(),
                               static_cast<png_int_32>(bitmap->bytesPerRow()), nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    auto& data = bitmap->data();
    for (std::size_t i = 0; i + 3 < data.size(); i += 4) {
        const unsigned alpha = data[i + 3];
        for (std::size_t c = 0; c < 3; ++c) {
            // Adding 127 rounds to the nearest value: colour 200 at alpha 128 gives 25727 / 255 =
            // 100. Alpha 255 leaves the colour unchanged and alpha 0 makes it 0.
            data[i + c] = static_cast<std::uint8_t>((data[i + c] * alpha + 127) / 255);
        }
    }
    return bitmap;
}

} // namespace

std::shared_ptr<Bitmap> PageRaster::rgba(const Page& page, const RasterLimits& limits) {
    const auto size = rasterSize(page, limits);
    if (!size) {
        return nullptr;
    }
    // Compressed rows of noise come out a little larger than the raw pixels.
    const std::size_t cap = rawBytes(*size) + rawBytes(*size) / 8 + 65536;
    // For 612 x 792 the cap is 1,938,816 + 242,352 + 65,536 = 2,246,704 bytes.
    const auto png = render(page, *size, limits, "pngalpha", cap);
    return png ? readRgbaPng(*png, *size) : nullptr;
}

std::shared_ptr<Bitmap> PageRaster::cmyk(const Page& page, const RasterLimits& limits) {
    const auto size = rasterSize(page, limits);
    if (!size) {
        return nullptr;
    }
    // PAM is uncompressed, so the output is the raw pixels plus a short header, for which 4096
    // bytes are allowed.
    const auto pam = render(page, *size, limits, "pamcmyk32", rawBytes(*size) + 4096);
    return pam ? readCmykPam(*pam, *size) : nullptr;
}

} // namespace plat::pdf
