#pragma once

#include "platform/pdf/Page.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace plat {
class Bitmap;
}

namespace plat::pdf {

// Bounds of one rendering.
struct RasterLimits {
    // Pages whose raster would have more pixels are refused.
    std::uint64_t maxPixels = std::uint64_t{1} << 26;
    // Ghostscript is stopped after this.
    std::chrono::milliseconds timeLimit{std::chrono::seconds(60)};
};

// A page drawn at one pixel per point by Ghostscript: the crop box, its width and height
// truncated to whole pixels, fitted into a raster of that size. Nil when the page has no file,
// the raster would be empty or beyond the limits, or Ghostscript fails, times out or writes
// more than the raster can take.
class PageRaster {
public:
    // 8-bit RGBA, premultiplied; pixels nothing painted are all 0.
    static std::shared_ptr<Bitmap> rgba(const Page& page, const RasterLimits& limits = {});
    // 8-bit CMYK, no alpha; pixels without ink are all 0.
    static std::shared_ptr<Bitmap> cmyk(const Page& page, const RasterLimits& limits = {});
};

} // namespace plat::pdf
