#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace plat {

// A bitmap image: pixels of gray, RGB or CMYK components, optionally with alpha after them,
// rows of bytesPerRow bytes, top row first. Samples below 8 bits are packed from the high bit
// and every row ends on a byte; 16-bit samples are big-endian.
class Bitmap {
public:
    enum class ColorSpace { kGray, kRGB, kCMYK };

    // Bitmaps bigger than this many bytes are refused (create answers nil).
    static constexpr std::size_t kMaxBytes = std::size_t{1} << 28;

    // A zeroed bitmap; nil for a side below 1, bits per component other than 1, 2, 4, 8 or 16,
    // or more than kMaxBytes.
    static std::shared_ptr<Bitmap> create(long pixelsWide, long pixelsHigh, long bitsPerComponent,
                                          ColorSpace colorSpace, bool hasAlpha);

    long pixelsWide() const { return width_; }
    long pixelsHigh() const { return height_; }
    long bitsPerComponent() const { return bits_; }
    // Colour components and alpha.
    long samplesPerPixel() const;
    long bytesPerRow() const { return rowBytes_; }
    ColorSpace colorSpace() const { return colorSpace_; }
    bool hasAlpha() const { return alpha_; }
    std::vector<std::uint8_t>& data() { return data_; }
    const std::vector<std::uint8_t>& data() const { return data_; }

    // Only create makes bitmaps; the key keeps the constructor usable by make_shared alone.
    class Key {
        friend class Bitmap;
        Key() = default;
    };
    Bitmap(Key, long width, long height, long bits, ColorSpace colorSpace, bool alpha);

private:
    long width_;
    long height_;
    long bits_;
    ColorSpace colorSpace_;
    bool alpha_;
    long rowBytes_;
    std::vector<std::uint8_t> data_;
};

} // namespace plat
