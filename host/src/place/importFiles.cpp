/*
 * Recognises PNG, JPEG and PDF data by its leading bytes and loads what placing a file needs:
 * pixels and resolution for images, page boxes and sizes for PDFs. An image passes through two
 * stages: a scan of its headers finds size and resolution and applies the limits, then a decoder
 * makes the pixels, so an oversized image is refused before memory is spent on it. Results are
 * gathered in a local object and moved to the caller only on success. On failure the caller gets
 * an error code and a reason in why.
 */
#include "host/importFiles.h"

#include "files/fileBytes.h"
#include "place/jpegDecode.h"

#include <cairo.h>
#include <poppler.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace host {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPNGSignature("\x89PNG\r\n\x1a\n", 8);
constexpr std::size_t kSniffBytes = 1024; // PDF readers accept the header this far in

uint32_t bigEndian32(std::string_view bytes, std::size_t at) {
    // The step through uint8_t matters where char is signed: 0x89 would otherwise widen to
    // 0xFFFFFF89 and spoil the bits above it. Callers must make sure that all the bytes read
    // exist.
    auto b = [&](std::size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])); };
    return (b(at) << 24) | (b(at + 1) << 16) | (b(at + 2) << 8) | b(at + 3);
}

uint32_t bigEndian16(std::string_view bytes, std::size_t at) {
    auto b = [&](std::size_t i) { return static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])); };
    return (b(at) << 8) | b(at + 1);
}

// Sets the reason and returns the code together, so a check can fail in one statement.
ErrorCode bad(std::string& why, const std::string& what) {
    why = what;
    return kBadFileFormat;
}

ErrorCode checkSize(int64_t width, int64_t height, const ImportLimits& limits, std::string& why) {
    if (width < 1 || height < 1) {
        return bad(why, "the image has no pixels");
    }
    // The sides are tested before the product, so two huge 32-bit sides from a PNG header never
    // reach the multiplication, where they could overflow int64_t.
    if (width > limits.maxDimension || height > limits.maxDimension ||
        width * height > limits.maxPixels) {
        return bad(why, "the image is too large (" + std::to_string(width) + " x " +
                            std::to_string(height) + " pixels)");
    }
    return kSuccess;
}

// The PNG's header and resolution, read from its chunks up to the first image data.
ErrorCode scanPNG(std::string_view bytes, RasterImage& image, const ImportLimits& limits,
                  std::string& why) {
    std::size_t pos = kPNGSignature.size();
    bool sawHeader = false;
    while (true) {
        // pos never passes the end, because the length check below leaves room for the whole
        // chunk; the unsigned subtraction therefore cannot wrap.
        if (bytes.size() - pos < 8) {
            return bad(why, "the PNG ends inside a chunk");
        }
        uint32_t length = bigEndian32(bytes, pos);
        std::string_view type = bytes.substr(pos + 4, 4);
        std::size_t data = pos + 8;
        if (sawHeader && (type == "IDAT" || type == "IEND")) {
            return kSuccess; // the decoder checks the image data
        }
        // A chunk needs its data plus a 4-byte checksum. With 20 bytes left after the chunk's
        // type, a length of 18 leaves only 2 and is refused. Subtracting from the remaining size
        // avoids an overflow that adding to the offset could cause.
        if (length > bytes.size() - data || bytes.size() - data - length < 4) {
            return bad(why, "the PNG ends inside a chunk");
        }
        if (!sawHeader) {
            if (type != "IHDR" || length != 13) {
                return bad(why, "the PNG does not begin with its header");
            }
            sawHeader = true;
            // The mask only keeps the value within int32_t. The limits below are checked against
            // the full 32-bit numbers, so a size with the top bit set is not mistaken for a small
            // one.
            image.width = static_cast<int32_t>(bigEndian32(bytes, data) & 0x7FFFFFFF);
            image.height = static_cast<int32_t>(bigEndian32(bytes, data + 4) & 0x7FFFFFFF);
            if (ErrorCode code = checkSize(bigEndian32(bytes, data), bigEndian32(bytes, data + 4),
                                           limits, why)) {
                return code;
            }
        } else if (type == "pHYs" && length == 9 && bytes[data + 8] == 1) {
            // Pixels per metre.
            uint32_t x = bigEndian32(bytes, data);
            uint32_t y = bigEndian32(bytes, data + 4);
            if (x > 0 && y > 0) {
                // A metre is 1/0.0254 inches, so 2835 pixels per metre become about 72 DPI.
                image.xDPI = x * 0.0254;
                image.yDPI = y * 0.0254;
            }
        }
        // Steps over the data and the 4-byte checksum, which is not verified here.
        pos = data + length + 4;
    }
}

// Read position over bytes owned elsewhere; pos stays at or below bytes.size(), which the reader's
// subtraction relies on.
struct PNGSource {
    std::string_view bytes;
    std::size_t pos = 0;
};

// Callback for cairo that delivers the full length or an error, never a short read.
cairo_status_t readPNGBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* src = static_cast<PNGSource*>(closure);
    if (src->bytes.size() - src->pos < length) {
        return CAIRO_STATUS_READ_ERROR;
    }
    std::memcpy(data, src->bytes.data() + src->pos, length);
    src->pos += length;
    return CAIRO_STATUS_SUCCESS;
}

using SurfacePtr = std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)>;
using ContextPtr = std::unique_ptr<cairo_t, decltype(&cairo_destroy)>;

ErrorCode decodePNG(std::string_view bytes, RasterImage& image, std::string& why) {
    PNGSource source{bytes};
    // On failure cairo returns a surface in an error state, not a null pointer, so its status can
    // be asked without a null test.
    SurfacePtr loaded(cairo_image_surface_create_from_png_stream(readPNGBytes, &source),
                      cairo_surface_destroy);
    if (cairo_surface_status(loaded.get()) != CAIRO_STATUS_SUCCESS) {
        return bad(why, std::string("the PNG data is damaged: ") +
                            cairo_status_to_string(cairo_surface_status(loaded.get())));
    }
    // The limits were applied to the header's size, so the decoded surface must agree with it
    // before that size is used to allocate and copy.
    if (cairo_image_surface_get_width(loaded.get()) != image.width ||
        cairo_image_surface_get_height(loaded.get()) != image.height) {
        return bad(why, "the PNG's pixels do not match its header");
    }
    image.hasAlpha = cairo_image_surface_get_format(loaded.get()) != CAIRO_FORMAT_RGB24;
    // Bring any format cairo chose into ARGB32.
    SurfacePtr argb(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height),
                    cairo_surface_destroy);
    ContextPtr cr(cairo_create(argb.get()), cairo_destroy);
    cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr.get(), loaded.get(), 0, 0);
    cairo_paint(cr.get());
    // Cairo requires a flush before the surface's memory is read directly.
    cairo_surface_flush(argb.get());
    if (cairo_status(cr.get()) != CAIRO_STATUS_SUCCESS) {
        return bad(why, "the PNG cannot be converted");
    }
    image.stride = cairo_image_surface_get_stride(argb.get());
    const unsigned char* data = cairo_image_surface_get_data(argb.get());
    // The pixels are copied because the surface is freed on return. An image 100 wide and 50 high
    // with a stride of 400 takes 20000 bytes.
    image.pixels.assign(data, data + static_cast<std::size_t>(image.stride) *
                                         static_cast<std::size_t>(image.height));
    return kSuccess;
}

// The JPEG's size from its frame header and its resolution from a JFIF header before it.
ErrorCode scanJPEG(std::string_view bytes, RasterImage& image, const ImportLimits& limits,
                   std::string& why) {
    // Skips the two-byte start marker; the caller has already matched FF D8 FF, so these bytes
    // exist.
    std::size_t pos = 2;
    while (true) {
        while (pos < bytes.size() && static_cast<uint8_t>(bytes[pos]) == 0xFF) {
            ++pos; // fill bytes
        }
        // The loop above stops at the first byte that is not 0xFF, which is the marker code;
        // without an 0xFF before it this is no marker.
        if (pos >= bytes.size() || static_cast<uint8_t>(bytes[pos - 1]) != 0xFF) {
            return bad(why, "the JPEG has no frame header");
        }
        uint8_t marker = static_cast<uint8_t>(bytes[pos++]);
        // End of image or start of scan: a frame header has to come before either.
        if (marker == 0xD9 || marker == 0xDA) {
            return bad(why, "the JPEG has no frame header");
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            continue; // markers without a length
        }
        if (bytes.size() - pos < 2) {
            return bad(why, "the JPEG ends inside a segment");
        }
        std::size_t length = bigEndian16(bytes, pos);
        // The length counts its own two bytes, so less than 2 is invalid, and the segment's
        // content is length - 2 bytes.
        if (length < 2 || length > bytes.size() - pos) {
            return bad(why, "the JPEG ends inside a segment");
        }
        std::string_view segment = bytes.substr(pos + 2, length - 2);
        // C0 to CF are frame headers except C4, C8 and CC, which mark Huffman tables, a reserved
        // extension and arithmetic coding conditions.
        bool isFrame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (isFrame) {
            if (segment.size() < 6) {
                return bad(why, "the JPEG's frame header is short");
            }
            // Byte 0 of the frame header is the sample precision; height comes before width.
            image.height = static_cast<int32_t>(bigEndian16(segment, 1));
            image.width = static_cast<int32_t>(bigEndian16(segment, 3));
            return checkSize(image.width, image.height, limits, why);
        }
        // Needs 12 bytes: the 5-byte name, two of version, the unit at 7 and the densities at 8
        // and 10.
        if (marker == 0xE0 && segment.size() >= 12 &&
            segment.substr(0, 5) == std::string_view("JFIF\0", 5)) {
            uint8_t units = static_cast<uint8_t>(segment[7]);
            double x = bigEndian16(segment, 8);
            double y = bigEndian16(segment, 10);
            if (x > 0 && y > 0 && (units == 1 || units == 2)) {
                // For example, 118 dots per centimetre give 118 * 2.54, or 299.72 DPI. Other units
                // state no absolute resolution and are ignored.
                double factor = units == 1 ? 1.0 : 2.54; // dots per inch or per centimetre
                image.xDPI = x * factor;
                image.yDPI = y * factor;
            }
        }
        // pos stood on the length field, which counts itself, so this lands just past the segment.
        pos += length;
    }
}

ErrorCode decodeJPEG(std::string bytes, RasterImage& image, const ImportLimits& limits,
                     std::string& why) {
    std::vector<uint32_t> argb;
    // Allows the decoder 8 bytes for each permitted pixel, twice the 4 bytes a finished pixel
    // takes.
    std::size_t maxMemory = static_cast<std::size_t>(limits.maxPixels) * 8;
    if (!detail::decodeJpeg(bytes, image.width, image.height, maxMemory, argb, why)) {
        return kBadFileFormat;
    }
    image.stride = image.width * 4;
    image.pixels.resize(argb.size() * 4);
    // Each 32-bit value is copied in the machine's own byte order, the layout cairo uses for
    // ARGB32.
    std::memcpy(image.pixels.data(), argb.data(), image.pixels.size());
    image.hasAlpha = false;
    // The compressed file is kept beside the pixels. It is moved last, since the decoder reads
    // from bytes above.
    image.jpegStream = std::move(bytes);
    return kSuccess;
}

// unique_ptr skips its deleter for a null pointer, so a failed call that returned null needs no
// special handling.
struct GObjectUnref {
    void operator()(void* p) const { g_object_unref(p); }
};
struct GErrorFree {
    void operator()(GError* e) const { g_error_free(e); }
};
struct GFree {
    void operator()(char* p) const { g_free(p); }
};

// poppler reads its global parameters (encoding tables from disk, font set-up) when the first
// document opens and drops them when the last one closes: reading one placed PDF after another
// paid for that each time, most of the cost of placing a barcode per record. A one-page
// document of our own stays open for the process, so the parameters are read once.
void keepPopplerParameters() {
    // A function-local static is initialised once, on the first call, even if several threads
    // arrive together; later calls do nothing.
    static const std::unique_ptr<PopplerDocument, GObjectUnref> kKeeper = [] {
        std::string pdf = "%PDF-1.4\n";
        const char* const objects[] = {
            "<< /Type /Catalog /Pages 2 0 R >>",
            "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] >>",
        };
        std::vector<std::size_t> offsets;
        for (std::size_t i = 0; i < std::size(objects); ++i) {
            // Records where each object starts, for the cross-reference table; the first follows
            // the 9-byte header line, so its offset is 9.
            offsets.push_back(pdf.size());
            pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
        }
        const std::size_t xref = pdf.size();
        pdf += "xref\n0 4\n0000000000 65535 f \n";
        for (const std::size_t offset : offsets) {
            // Each table entry must be exactly 20 bytes, so the offset is padded to ten digits: 9
            // becomes 0000000009.
            const std::string digits = std::to_string(offset);
            pdf += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
        }
        pdf +=
            "trailer\n<< /Size 4 /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
        // g_bytes_new copies the data, so the document does not depend on the local string.
        GBytes* bytes = g_bytes_new(pdf.data(), pdf.size());
        PopplerDocument* doc = poppler_document_new_from_bytes(bytes, nullptr, nullptr);
        g_bytes_unref(bytes);
        return std::unique_ptr<PopplerDocument, GObjectUnref>(doc);
    }();
    (void)kKeeper;
}

} // namespace

// The size in points, at 72 per inch: 600 pixels at 300 DPI are 144 points. Without a positive
// resolution on an axis, one pixel counts as one point there.
PMRect RasterImage::nativeBounds() const {
    PMReal w = xDPI > 0 ? width * 72.0 / xDPI : width;
    PMReal h = yDPI > 0 ? height * 72.0 / yDPI : height;
    return {0, 0, w, h};
}

// The image signatures must stand at the very start, while the PDF header may follow other bytes
// as long as it lies wholly within the first kSniffBytes.
ImportFileKind sniffFileKind(std::string_view lead) {
    if (lead.starts_with(kPNGSignature)) {
        return ImportFileKind::kPNG;
    }
    if (lead.size() >= 3 && lead.starts_with("\xFF\xD8\xFF")) {
        return ImportFileKind::kJPEG;
    }
    if (lead.substr(0, kSniffBytes).find("%PDF-") != std::string_view::npos) {
        return ImportFileKind::kPDF;
    }
    return ImportFileKind::kUnknown;
}

ErrorCode sniffFile(const fs::path& path, ImportFileKind& kind, std::string& why) {
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (!fs::exists(status)) {
        why = "no file " + path.filename().string();
        return kFileNotFound;
    }
    if (!fs::is_regular_file(status)) {
        return bad(why, path.filename().string() + " is not a regular file");
    }
    std::ifstream in(path, std::ios::binary);
    std::string lead(kSniffBytes, '\0');
    in.read(lead.data(), static_cast<std::streamsize>(lead.size()));
    // A file shorter than the buffer sets both the end and fail flags, which is fine; a fail flag
    // without the end flag means that opening or reading failed.
    if (in.bad() || (!in && !in.eof())) {
        return bad(why, "cannot read " + path.filename().string());
    }
    // Cuts the padding so that only bytes really read are examined. An empty file still returns
    // kSuccess, with kind kUnknown.
    lead.resize(static_cast<std::size_t>(in.gcount()));
    kind = sniffFileKind(lead);
    return kSuccess;
}

ErrorCode readRasterImage(const fs::path& path, RasterImage& image, std::string& why,
                          const ImportLimits& limits) {
    std::string bytes;
    // These tests rely on kSuccess being zero: any other code is passed straight on.
    if (ErrorCode code = detail::readFileBytes(path, limits.maxFileBytes, bytes, why)) {
        return code;
    }
    return readRasterImageBytes(std::move(bytes), path.filename().string(), image, why, limits);
}

ErrorCode readRasterImageBytes(std::string bytes, const std::string& name, RasterImage& image,
                               std::string& why, const ImportLimits& limits) {
    if (bytes.size() > limits.maxFileBytes) {
        return bad(why, name + " is too large");
    }
    RasterImage read;
    read.kind = sniffFileKind(std::string_view(bytes).substr(0, kSniffBytes));
    // Stands as the result when neither branch below runs, which includes a PDF given as an image.
    ErrorCode code = kBadFileFormat;
    if (read.kind == ImportFileKind::kPNG) {
        code = scanPNG(bytes, read, limits, why);
        if (code == kSuccess) {
            code = decodePNG(bytes, read, why);
        }
    } else if (read.kind == ImportFileKind::kJPEG) {
        code = scanJPEG(bytes, read, limits, why);
        if (code == kSuccess) {
            // Bytes may be moved away here because the scan has finished with its view of them and
            // nothing reads them later.
            code = decodeJPEG(std::move(bytes), read, limits, why);
        }
    } else {
        why = name + " is no PNG or JPEG image";
    }
    if (code == kSuccess) {
        image = std::move(read);
    }
    return code;
}

ErrorCode readPDFFile(const fs::path& path, PDFFileInfo& info, std::string& why,
                      const ImportLimits& limits) {
    ImportFileKind kind = ImportFileKind::kUnknown;
    if (ErrorCode code = sniffFile(path, kind, why)) {
        return code;
    }
    if (kind != ImportFileKind::kPDF) {
        return bad(why, path.filename().string() + " is no PDF file");
    }
    std::error_code ec;
    // g_filename_to_uri accepts only absolute paths.
    fs::path absolute = fs::absolute(path, ec);
    GError* rawError = nullptr;
    std::unique_ptr<char, GFree> uri(g_filename_to_uri(absolute.c_str(), nullptr, &rawError));
    std::unique_ptr<GError, GErrorFree> error(rawError);
    if (!uri) {
        return bad(why, "cannot name " + path.filename().string() + " as a URI");
    }
    // GLib expects the error location to hold null before a call.
    rawError = nullptr;
    // Must come before the document is opened, so that the shared parameters outlast it when it
    // closes.
    keepPopplerParameters();
    std::unique_ptr<PopplerDocument, GObjectUnref> doc(
        poppler_document_new_from_file(uri.get(), nullptr, &rawError));
    error.reset(rawError);
    if (!doc) {
        return bad(why, "the PDF cannot be read: " +
                            std::string(error ? error->message : "unknown error"));
    }
    int count = poppler_document_get_n_pages(doc.get());
    if (count < 1) {
        return bad(why, "the PDF has no pages");
    }
    // Checked before the loop, so its work is bounded by the page limit.
    if (count > limits.maxPDFPages) {
        return bad(why, "the PDF has more than " + std::to_string(limits.maxPDFPages) + " pages");
    }
    PDFFileInfo read;
    read.pageCount = count;
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<PopplerPage, GObjectUnref> page(poppler_document_get_page(doc.get(), i));
        if (!page) {
            // Poppler counts pages from 0, the message from 1.
            return bad(why, "page " + std::to_string(i + 1) + " of the PDF cannot be read");
        }
        PopplerRectangle box{};
        poppler_page_get_crop_box(page.get(), &box);
        PDFFileInfo::Page p;
        p.cropBox = {box.x1, box.y1, box.x2, box.y2};
        poppler_page_get_size(page.get(), &p.width, &p.height);
        read.pages.push_back(p);
    }
    // One unreadable page fails the whole file and leaves the caller's info unchanged.
    info = std::move(read);
    return kSuccess;
}

} // namespace host
