#pragma once

#include "platform/core/Value.h"

#include <optional>
#include <string>

namespace qv::detail {

// The text of UTF-8 bytes; nullopt when they are not well-formed UTF-8.
std::optional<std::string> textFromData(const plat::Value::Data& data);

// Writes the bytes to a temporary file beside `path` and renames it over `path`, so the file
// is either the old one or the whole new one. False on any failure (nothing is left behind).
bool writeBytesAtomically(const std::string& path, std::string_view bytes);

} // namespace qv::detail
