// Fuzz target for the image readers: PNG and JPEG data decoded by the platform, and a JPEG the
// platform reads decoded again by the host's placed-image decoder at the size it found.

#include "place/jpegDecode.h"
#include "platform/ui/Image.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::ImageLimits limits;
    limits.maxPixels = 1 << 22;
    const auto image = plat::Image::fromData(std::span<const std::uint8_t>(data, size), limits);
    if (!image || size < 2 || data[0] != 0xFF || data[1] != 0xD8) {
        return 0;
    }
    const auto width = static_cast<std::int32_t>(image->size().width);
    const auto height = static_cast<std::int32_t>(image->size().height);
    std::vector<std::uint32_t> argb;
    std::string why;
    host::detail::decodeJpeg(std::string(reinterpret_cast<const char*>(data), size), width, height,
                             std::size_t{1} << 26, argb, why);
    return 0;
}
