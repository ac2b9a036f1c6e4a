#pragma once

#include <optional>
#include <string>
#include <string_view>

// Bytes as text in document files (embedded links).
namespace host::detail {

std::string base64Encode(std::string_view bytes);
// Nothing for text that is not canonical padded base64.
std::optional<std::string> base64Decode(std::string_view text);

} // namespace host::detail
