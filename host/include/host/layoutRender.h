#pragma once

#include "host/Types.h"

#include <filesystem>
#include <string>
#include <vector>

namespace host {

class Window;

// Draws what the window's layout view shows of one page (0-based in document order): the
// page's area of its spread at the view's zoom, on white paper, with visible layers and
// non-printing items, sending the spread's draw events (output kind screen) to the draw
// handlers. The PNG is written whole or not at all. kSuccess; kOutOfRange for a page that does
// not exist or a zoom that makes no image (not positive, or too large); kFileWriteErr when the
// file cannot be written. `trace`, when given, receives what the draw handlers drew.
ErrorCode renderLayoutView(const Window& window, int32_t pageIndex,
                           const std::filesystem::path& png, std::vector<std::string>* trace);

// The longest side of a rendered image in pixels: far above any screen, and a bound on memory
// (at most 256 MB of pixels).
inline constexpr double kMaxRenderPixels = 8192;

} // namespace host
