#pragma once

#include "host/Geometry.h"
#include "host/Types.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Reading the files that can be placed: PNG and JPEG images and PDF pages. The kind is told by
// the file's content, never by its name. Every reader answers kFileNotFound for a missing file
// and kBadFileFormat for anything it cannot read, with a message; none of them crashes on a
// damaged file.

enum class ImportFileKind { kUnknown, kPNG, kJPEG, kPDF };

struct ImportLimits {
    std::size_t maxFileBytes = 256u << 20; // images are read whole into memory
    int32_t maxDimension = 32767;          // the largest image surface cairo makes
    int64_t maxPixels = 100'000'000;       // 400 MB of decoded pixels
    int32_t maxPDFPages = 100'000;         // page boxes are read for every page
};

// The kind that the leading bytes of a file show (a few kilobytes are enough).
ImportFileKind sniffFileKind(std::string_view leadingBytes);
ErrorCode sniffFile(const std::filesystem::path& path, ImportFileKind& kind, std::string& why);

// A decoded image: pixels in cairo's ARGB32 layout (premultiplied alpha, one native-endian
// 32-bit word per pixel, `stride` bytes per row).
struct RasterImage {
    ImportFileKind kind = ImportFileKind::kUnknown;
    int32_t width = 0;  // pixels
    int32_t height = 0; // pixels
    double xDPI = 72;   // from the file (PNG pHYs, JPEG JFIF); 72 when it gives none
    double yDPI = 72;
    bool hasAlpha = false;
    int32_t stride = 0;
    std::vector<uint8_t> pixels;
    // The whole JPEG file as it was read, for embedding unchanged; empty for PNG.
    std::string jpegStream;

    // The size in points at the file's resolution, at the origin.
    PMRect nativeBounds() const;
};

ErrorCode readRasterImage(const std::filesystem::path& path, RasterImage& image, std::string& why,
                          const ImportLimits& limits = {});
// The same from bytes in memory (an embedded link's); `name` says whose they are in `why`.
ErrorCode readRasterImageBytes(std::string bytes, const std::string& name, RasterImage& image,
                               std::string& why, const ImportLimits& limits = {});

// A PDF's pages: the count and each page's crop box in PDF user space (points), with the
// page's displayed size (the crop box turned by the page's rotation).
struct PDFFileInfo {
    struct Page {
        PMRect cropBox; // left, top, right, bottom = x1, y1, x2, y2 of the PDF box
        PMReal width = 0;
        PMReal height = 0;
    };
    int32_t pageCount = 0;
    std::vector<Page> pages;
};

ErrorCode readPDFFile(const std::filesystem::path& path, PDFFileInfo& info, std::string& why,
                      const ImportLimits& limits = {});

} // namespace host
