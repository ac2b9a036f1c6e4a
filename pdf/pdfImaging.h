#pragma once

#include "platform/core/geometry.h"
#include "platform/pdf/Page.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Image.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Rendering PDF pages, images of image streams, the CMYK inks a page uses, PostScript to PDF.
// Pages are drawn by Ghostscript at one pixel per point (plat::pdf::PageRaster).
namespace qv {

class MyPDFDictionary;
class MyPDFStream;

// The path's extension is "pdf" in any case.
bool isPDFFile(const std::string& path);

// The colour space of the dictionary's "ColorSpace" when it is /DeviceCMYK (4 components),
// /DeviceRGB (3) or /DeviceGray (1); components and flags (0) are set then. Nothing otherwise,
// both outputs unchanged.
std::optional<plat::Bitmap::ColorSpace>
colorSpaceForPDFDict(const MyPDFDictionary& dict, long* components, std::uint32_t* bitmapFlags);

// The image of an image stream: DCT data decoded as JPEG, otherwise the decoded samples in
// the stream's device colour space. Nil without data, for data that is not decoded, an unknown
// colour space, a size or bit depth a PDF image cannot have, more pixels than the limit, or
// fewer bytes than the rows need (each row ends on a byte).
std::shared_ptr<plat::Image> imageWithPDFStream(const MyPDFStream& stream,
                                                const plat::ImageLimits& limits = {});

// The page drawn into an image of its crop box's size; the trim box into rect when given.
std::shared_ptr<plat::Image> imageWithPDFPage(const plat::pdf::Page& page, plat::Rect* rect);
// Page index (0-based) of the file; nil past the last page or when the file cannot be opened.
// The crop box's size into size when given.
std::shared_ptr<plat::Image> imageWithPDFPage(const std::string& path, std::size_t index,
                                              plat::Size* size);

// JPEG bytes (quality 100) of page number (1-based; 0 means 1) laid on white. Nil when the file
// cannot be opened, the number is past the last page or the page cannot be rendered. The crop
// box's size into size when given.
std::optional<std::vector<std::uint8_t>> jpegDataWithPDFPage(const std::string& path, long number,
                                                             plat::Size* size);

// Ink mask of the page: bit 1 cyan, 2 magenta, 4 yellow, 8 black; 0 when it cannot be drawn.
std::uint32_t cmykColorsForPDFPage(const plat::pdf::Page& page);
// Page number (1-based) of the file; 0 when the file cannot be opened or has no such page.
std::uint32_t cmykColorsForPDFPage(const std::string& path, long number);
// The OR of all pages' masks; 0 when the file cannot be opened.
std::uint32_t cmykColorsForPDFPath(const std::string& path);
// "C", "M", "Y", "K" for the mask's bits 1, 2, 4, 8, in that order.
std::string cmykString(std::uint32_t mask);

// The PDF of a PostScript program; nil when the conversion fails.
std::optional<std::string> pdfDataWithPSData(std::string_view postScript);

// Raise the system's exception with the reason "error" or "finished".
[[noreturn]] void raiseError();
[[noreturn]] void raiseFinished();

} // namespace qv
