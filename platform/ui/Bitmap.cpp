/*
 * Creates zeroed pixel buffers whose layout is fixed at construction. create checks the arguments
 * and the total size; the constructor then derives the row length and allocates without checking
 * again. Both count samples through colourComponents, so the size tested and the size allocated
 * follow one layout.
 */
#include "platform/ui/Bitmap.h"

namespace plat {

namespace {

long colourComponents(Bitmap::ColorSpace colorSpace) {
    switch (colorSpace) {
    case Bitmap::ColorSpace::kGray:
        return 1;
    case Bitmap::ColorSpace::kRGB:
        return 3;
    case Bitmap::ColorSpace::kCMYK:
        return 4;
    }
    return 1;
}

} // namespace

std::shared_ptr<Bitmap> Bitmap::create(long pixelsWide, long pixelsHigh, long bitsPerComponent,
                                       ColorSpace colorSpace, bool hasAlpha) {
    if (pixelsWide < 1 || pixelsHigh < 1 ||
        (bitsPerComponent != 1 && bitsPerComponent != 2 && bitsPerComponent != 4 &&
         bitsPerComponent != 8 && bitsPerComponent != 16)) {
        return nullptr;
    }
    const auto samples =
        static_cast<std::size_t>(colourComponents(colorSpace) + (hasAlpha ? 1 : 0));
    const auto w = static_cast<std::size_t>(pixelsWide);
    const auto h = static_cast<std::size_t>(pixelsHigh);
    std::size_t rowBits = 0;
    std::size_t total = 0;
    // rowBits / 8 + 1 is never below the constructor's rounded-up row: 30 bits give 4 bytes in
    // both, 32 bits give 5 here and 4 there. The checked products keep a huge width from wrapping
    // round to a small buffer.
    if (__builtin_mul_overflow(w, samples * static_cast<std::size_t>(bitsPerComponent), &rowBits) ||
        __builtin_mul_overflow(rowBits / 8 + 1, h, &total) || total > kMaxBytes) {
        return nullptr;
    }
    return std::make_shared<Bitmap>(Key{}, pixelsWide, pixelsHigh, bitsPerComponent, colorSpace,
                                    hasAlpha);
}

// rowBytes_ is declared before data_, so it is already set when the buffer size is computed from
// it.
Bitmap::Bitmap(Key, long width, long height, long bits, ColorSpace colorSpace, bool alpha)
    : width_(width), height_(height), bits_(bits), colorSpace_(colorSpace), alpha_(alpha),
      rowBytes_((width * (colourComponents(colorSpace) + (alpha ? 1 : 0)) * bits + 7) / 8),
      data_(static_cast<std::size_t>(rowBytes_) * static_cast<std::size_t>(height), 0) {}

long Bitmap::samplesPerPixel() const {
    return colourComponents(colorSpace_) + (alpha_ ? 1 : 0);
}

} // namespace plat
