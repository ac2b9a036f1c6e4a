#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qv {

// zlib-format (header and Adler-32) compression at the default level; nothing when zlib fails.
std::optional<std::string> compressedData(std::string_view data);

} // namespace qv
