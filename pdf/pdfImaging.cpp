/*
 * Turns PDF pages and image streams into bitmaps and JPEG data, and finds which CMYK inks pages
 * use. Functions that take a path open the document anew on each call and then work on a page of
 * it through the platform rasterizer; imageWithPDFStream instead builds its image from a stream of
 * the MyPDFObj model. Parameters called index count pages from 0, those called number from 1. A
 * file or page that cannot be opened gives a null image, no data or an empty mask.
 */
#include "pdf/pdfImaging.h"

#include "foundation/interfaceUtils.h"
#include "foundation/pathUtils.h"
#include "pdf/MyPDFStream.h"
#include "platform/pdf/Document.h"
#include "platform/pdf/PageRaster.h"
#include "platform/pdf/postScript.h"
#include "platform/ui/imageEncoding.h"

#include <algorithm>
#include <cstring>

namespace qv {

namespace {

constexpr int kJpegQuality = 100;

// The page is returned after the local document has gone out of scope, so callers rely on Page
// staying usable without it.
std::optional<plat::pdf::Page> pageOfFile(const std::string& path, std::size_t index) {
    const auto doc = plat::pdf::Document::open(path);
    return doc ? doc->page(index) : std::nullopt;
}

// Premultiplied RGBA over white: what a viewer shows, and what JPEG (no alpha) can hold.
void layOnWhite(plat::Bitmap& bitmap) {
    // Colours already multiplied by alpha only need the white that shows through, 255 - alpha,
    // added. Half-transparent red, stored as 128 0 0 128, becomes 255 127 127 255. The minimum
    // keeps a colour larger than its alpha from wrapping round to dark.
    auto& data = bitmap.data();
    for (std::size_t i = 0; i + 3 < data.size(); i += 4) {
        const auto background = static_cast<std::uint8_t>(255 - data[i + 3]);
        for (std::size_t c = 0; c < 3; ++c) {
            data[i + c] = static_cast<std::uint8_t>(
                std::min<unsigned>(255, static_cast<unsigned>(data[i + c]) + background));
        }
        data[i + 3] = 255;
    }
}

} // namespace

bool isPDFFile(const std::string& path) {
    return pathEndsWith(path, std::string("pdf"));
}

// Only the three device spaces are known, with the slash as part of the name. Both out parameters
// may be null and are written only when a space is found.
std::optional<plat::Bitmap::ColorSpace>
colorSpaceForPDFDict(const MyPDFDictionary& dict, long* components, std::uint32_t* bitmapFlags) {
    const auto name = dict.stringForKey("ColorSpace");
    std::optional<plat::Bitmap::ColorSpace> space;
    long count = 0;
    if (name == "/DeviceCMYK") {
        space = plat::Bitmap::ColorSpace::kCMYK;
        count = 4;
    } else if (name == "/DeviceRGB") {
        space = plat::Bitmap::ColorSpace::kRGB;
        count = 3;
    } else if (name == "/DeviceGray") {
        space = plat::Bitmap::ColorSpace::kGray;
        count = 1;
    } else {
        return std::nullopt;
    }
    if (components != nullptr) {
        *components = count;
    }
    if (bitmapFlags != nullptr) {
        *bitmapFlags = 0;
    }
    return space;
}

std::shared_ptr<plat::Image> imageWithPDFStream(const MyPDFStream& stream,
                                                const plat::ImageLimits& limits) {
    const std::string data = stream.data();
    if (data.empty()) {
        return nullptr;
    }
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(data.data()), data.size());
    // JPEG data is an image file in itself, with its own size and colours, so this comes before
    // the checks on the stream's format and dictionary.
    if (stream.filter() == "/DCTDecode") {
        // libjpeg with an error exit that comes back; the header is read before any pixels.
        return plat::Image::fromData(bytes, limits);
    }
    // From here on the bytes are taken as rows of samples, which data still under a filter is not.
    if (stream.dataFormat() != MyPDFStream::kDecoded) {
        return nullptr;
    }
    long components = 0;
    std::uint32_t flags = 0;
    const auto space = colorSpaceForPDFDict(stream, &components, &flags);
    if (!space) {
        return nullptr;
    }
    const std::int64_t width = stream.width();
    const std::int64_t height = stream.height();
    const std::int64_t bits = stream.bitsPerComponent();
    if (width <= 0 || height <= 0 ||
        (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16)) {
        return nullptr;
    }
    std::uint64_t pixels = 0;
    // The limit is tested before a size is computed or memory taken, since width and height come
    // from the file and may be arbitrarily large.
    if (__builtin_mul_overflow(static_cast<std::uint64_t>(width),
                               static_cast<std::uint64_t>(height), &pixels) ||
        pixels > limits.maxPixels) {
        return nullptr;
    }
    // PDF rows end on a byte. Within the pixel limit none of these products can overflow.
    const std::uint64_t rowBytes =
        (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(components) *
             static_cast<std::uint64_t>(bits) +
         7) /
        8;
    // A row of 10 grey pixels at 1 bit takes (10 + 7) / 8 = 2 bytes, so 3 rows need 6. Longer data
    // is accepted and its excess ignored; shorter data is refused, because the copy would read
    // past its end.
    const std::uint64_t needed = rowBytes * static_cast<std::uint64_t>(height);
    if (data.size() < needed) {
        return nullptr;
    }
    auto bitmap = plat::Bitmap::create(static_cast<long>(width), static_cast<long>(height),
                                       static_cast<long>(bits), *space, false);
    // All rows are copied in one piece, which works only if the bitmap's rows are as long as the
    // PDF's; padding would shift every row after the first.
    if (!bitmap || static_cast<std::uint64_t>(bitmap->bytesPerRow()) != rowBytes) {
        return nullptr;
    }
    std::memcpy(bitmap->data().data(), data.data(), static_cast<std::size_t>(needed));
    return std::make_shared<plat::Image>(
        plat::Size{static_cast<double>(width), static_cast<double>(height)}, std::move(bitmap));
}

// rect receives the trim box, while the image takes its size from the crop box. rect is written
// before drawing, so it is set even when the result is null.
std::shared_ptr<plat::Image> imageWithPDFPage(const plat::pdf::Page& page, plat::Rect* rect) {
    if (rect != nullptr) {
        *rect = page.trimBox();
    }
    auto bitmap = plat::pdf::PageRaster::rgba(page);
    if (!bitmap) {
        return nullptr;
    }
    return std::make_shared<plat::Image>(page.cropBox().size, std::move(bitmap));
}

std::shared_ptr<plat::Image> imageWithPDFPage(const std::string& path, std::size_t index,
                                              plat::Size* size) {
    // Exceptions from opening or drawing end as a null image. size is set as soon as the page has
    // been read, so it can be valid without an image.
    try {
        const auto page = pageOfFile(path, index);
        if (!page) {
            return nullptr;
        }
        auto image = imageWithPDFPage(*page, nullptr);
        if (size != nullptr) {
            *size = page->cropBox().size;
        }
        return image;
    } catch (...) {
        return nullptr;
    }
}

std::optional<std::vector<std::uint8_t>> jpegDataWithPDFPage(const std::string& path, long number,
                                                             plat::Size* size) {
    // Numbers below 1 mean the first page here: 0 and 1 both give index 0, and 3 gives index 2.
    // cmykColorsForPDFPage returns an empty mask for them instead.
    const auto page = pageOfFile(path, static_cast<std::size_t>(std::max(number, 1L) - 1));
    if (!page) {
        return std::nullopt;
    }
    if (size != nullptr) {
        *size = page->cropBox().size;
    }
    const auto bitmap = plat::pdf::PageRaster::rgba(*page);
    if (!bitmap) {
        return std::nullopt;
    }
    layOnWhite(*bitmap);
    return plat::jpegDataWithBitmap(*bitmap, kJpegQuality);
}

// Bits 0 to 3 stand for C, M, Y and K, so a page with only cyan and black gives 1 + 8 = 9. A mask
// of 0 means a blank page as well as one that could not be drawn.
std::uint32_t cmykColorsForPDFPage(const plat::pdf::Page& page) {
    const auto bitmap = plat::pdf::PageRaster::cmyk(page);
    if (!bitmap) {
        return 0;
    }
    const auto& data = bitmap->data();
    std::uint32_t mask = 0;
    for (std::size_t channel = 0; channel < 4; ++channel) {
        // Starting at the channel and stepping by 4 visits one ink only, and the first sample that
        // is not zero settles it.
        for (std::size_t i = channel; i < data.size(); i += 4) {
            if (data[i] != 0) {
                mask |= 1u << channel;
                break;
            }
        }
    }
    return mask;
}

std::uint32_t cmykColorsForPDFPage(const std::string& path, long number) {
    if (number < 1) {
        return 0;
    }
    const auto page = pageOfFile(path, static_cast<std::size_t>(number - 1));
    return page ? cmykColorsForPDFPage(*page) : 0;
}

std::uint32_t cmykColorsForPDFPath(const std::string& path) {
    const auto doc = plat::pdf::Document::open(path);
    if (!doc) {
        return 0;
    }
    // The inks of all pages are joined in one mask; a page that cannot be loaded adds nothing and
    // does not stop the others.
    std::uint32_t mask = 0;
    for (std::size_t i = 0; i < doc->pageCount(); ++i) {
        if (const auto page = doc->page(i)) {
            mask |= cmykColorsForPDFPage(*page);
        }
    }
    return mask;
}

std::string cmykString(std::uint32_t mask) {
    std::string letters;
    for (std::size_t bit = 0; bit < 4; ++bit) {
        if ((mask & (1u << bit)) != 0) {
            // The letters are in bit order, so a mask of 9 gives "CK" and 0 the empty text.
            letters += "CMYK"[bit];
        }
    }
    return letters;
}

std::optional<std::string> pdfDataWithPSData(std::string_view postScript) {
    return plat::pdf::postScriptToPDF(postScript);
}

void raiseError() {
    raiseException("error");
}

void raiseFinished() {
    raiseException("finished");
}

} // namespace qv
