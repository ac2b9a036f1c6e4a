/*
 * Draws bitmaps through cairo and tracks which context is current. Each context saves the current
 * pointer when it is made and puts it back when it is destroyed, so contexts nest like a stack and
 * must end in reverse order. drawImage converts the whole bitmap to a temporary ARGB surface on
 * each call, then paints it under a transform that fits it to the rectangle.
 */
#include "platform/ui/GraphicsContext.h"

#include "platform/ui/Bitmap.h"
#include "platform/ui/Image.h"

#include <cairo.h>

#include <cstdint>
#include <memory>

namespace plat {

namespace {

GraphicsContext* sCurrent = nullptr;

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

// Sample `index` of a row as 8 bits. 16-bit samples are stored big-endian, as the platform's
// bitmaps hold them; samples below 8 bits are packed from the high bit.
std::uint32_t sample(const Bitmap& bitmap, const std::uint8_t* row, long index) {
    const long bits = bitmap.bitsPerComponent();
    // For 16 bits this picks the first byte of the pair, the high one, and drops the low byte.
    if (bits >= 8) {
        return row[index * (bits / 8)];
    }
    const long bit = index * bits;
    const std::uint32_t max = (1u << bits) - 1;
    // A sample of 1, 2 or 4 bits never straddles two bytes. Sample 5 at 2 bits starts at bit 10,
    // so byte 1 is shifted right by 4 and masked with 3; a value of 2 then scales to 170.
    const std::uint32_t value =
        (static_cast<std::uint32_t>(row[bit / 8]) >> (8 - bits - bit % 8)) & max;
    return value * 255 / max;
}

// The bitmap as a premultiplied ARGB surface.
Surface surfaceFor(const Bitmap& bitmap) {
    Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32,
                                               static_cast<int>(bitmap.pixelsWide()),
                                               static_cast<int>(bitmap.pixelsHigh())));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return nullptr;
    }
    // cairo requires a flush before its pixels are touched directly and a mark_dirty after they
    // are changed.
    cairo_surface_flush(surface.get());
    unsigned char* out = cairo_image_surface_get_data(surface.get());
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface.get()));
    const long samples = bitmap.samplesPerPixel();
    for (long y = 0; y < bitmap.pixelsHigh(); ++y) {
        const std::uint8_t* row =
            bitmap.data().data() + static_cast<std::size_t>(y * bitmap.bytesPerRow());
        // Rows start at multiples of cairo's own stride, which need not equal the bitmap's
        // bytesPerRow.
        auto* dst = reinterpret_cast<std::uint32_t*>(out + static_cast<std::size_t>(y) * stride);
        for (long x = 0; x < bitmap.pixelsWide(); ++x) {
            const long p = x * samples;
            std::uint32_t r = 0, g = 0, b = 0;
            long colour = 0;
            switch (bitmap.colorSpace()) {
            case Bitmap::ColorSpace::kGray:
                r = g = b = sample(bitmap, row, p + 0);
                colour = 1;
                break;
            case Bitmap::ColorSpace::kRGB:
                r = sample(bitmap, row, p + 0);
                g = sample(bitmap, row, p + 1);
                b = sample(bitmap, row, p + 2);
                colour = 3;
                break;
            case Bitmap::ColorSpace::kCMYK: {
                // k is the light that black lets through. With C 0, M 255, Y 0 and K 55 it is 200,
                // giving red 200, green 0 and blue 200.
                const std::uint32_t k = 255 - sample(bitmap, row, p + 3);
                r = (255 - sample(bitmap, row, p + 0)) * k / 255;
                g = (255 - sample(bitmap, row, p + 1)) * k / 255;
                b = (255 - sample(bitmap, row, p + 2)) * k / 255;
                colour = 4;
                break;
            }
            }
            const std::uint32_t a = bitmap.hasAlpha() ? sample(bitmap, row, p + colour) : 255;
            // cairo expects colour already multiplied by alpha, in a native-endian word with alpha
            // on top. Red 200 at alpha 128 is stored as 100, since the division truncates.
            dst[x] = (a << 24) | ((r * a / 255) << 16) | ((g * a / 255) << 8) | (b * a / 255);
        }
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

} // namespace

// previous_ takes the old pointer in the initialiser list, before the body replaces it.
GraphicsContext::GraphicsContext(cairo_t* cairo)
    : cairo_(cairo != nullptr ? cairo_reference(cairo) : nullptr), previous_(sCurrent) {
    sCurrent = this;
}

GraphicsContext::~GraphicsContext() {
    sCurrent = previous_;
    if (cairo_ != nullptr) {
        cairo_destroy(cairo_);
    }
}

GraphicsContext* GraphicsContext::current() {
    return sCurrent;
}

void GraphicsContext::drawImage(const Image& image, const Rect& rect) {
    const Bitmap* bitmap = image.bitmap().get();
    // Refusing empty rectangles also keeps a zero scale away from cairo, which would put the
    // context into an error state.
    if (cairo_ == nullptr || bitmap == nullptr || rect.size.width <= 0 || rect.size.height <= 0) {
        return;
    }
    Surface surface = surfaceFor(*bitmap);
    if (!surface) {
        return;
    }
    // The save and restore pair keeps the transform and source set here from reaching the caller's
    // later drawing.
    cairo_save(cairo_);
    cairo_translate(cairo_, rect.origin.x, rect.origin.y);
    // Translating first keeps the origin in unscaled units. A 200 by 100 bitmap in a 100 by 100
    // rectangle is scaled by 0.5 across and 1 down.
    cairo_scale(cairo_, rect.size.width / static_cast<double>(bitmap->pixelsWide()),
                rect.size.height / static_cast<double>(bitmap->pixelsHigh()));
    cairo_set_source_surface(cairo_, surface.get(), 0, 0);
    cairo_paint(cairo_);
    cairo_restore(cairo_);
}

} // namespace plat
