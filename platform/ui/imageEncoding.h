#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// Encoding bitmaps into image file formats.
namespace plat {

class Bitmap;

// JPEG data of an 8-bit gray, RGB or CMYK bitmap at the quality (0 to 100); an alpha channel is
// left out, so the caller lays the pixels on a background first. Nothing for other bitmaps or
// when libjpeg fails.
std::optional<std::vector<std::uint8_t>> jpegDataWithBitmap(const Bitmap& bitmap, int quality);

} // namespace plat
