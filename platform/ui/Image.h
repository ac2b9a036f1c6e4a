#pragma once

#include "platform/core/geometry.h"

#include <cstdint>
#include <memory>
#include <span>

namespace plat {

class Bitmap;

// Bounds for decoding image data from outside.
struct ImageLimits {
    std::size_t maxBytes = std::size_t{1} << 27;      // encoded data; far above any placed image
    std::uint64_t maxPixels = std::uint64_t{1} << 26; // decoded pixels (64 M)
};

// An image: a size in points and, when it was decoded or made from one, a bitmap.
class Image {
public:
    explicit Image(Size size, std::shared_ptr<Bitmap> bitmap = nullptr)
        : size_(size), bitmap_(std::move(bitmap)) {}

    // An empty image of the size (no bitmap).
    static std::shared_ptr<Image> withSize(Size size);
    // PNG or JPEG data decoded into an RGB(A), gray or CMYK bitmap, its size in pixels; nil for
    // other data, damaged or truncated data, or data beyond the limits.
    static std::shared_ptr<Image> fromData(std::span<const std::uint8_t> bytes,
                                           const ImageLimits& limits = {});
    // An image of a copy of the bitmap, its size in pixels.
    static std::shared_ptr<Image> fromBitmap(const Bitmap& bitmap);

    const Size& size() const { return size_; }
    void setSize(Size size) { size_ = size; }
    const std::shared_ptr<Bitmap>& bitmap() const { return bitmap_; }

private:
    Size size_;
    std::shared_ptr<Bitmap> bitmap_;
};

} // namespace plat
