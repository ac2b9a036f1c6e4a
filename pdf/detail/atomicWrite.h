#pragma once

#include <string>
#include <string_view>

namespace qv::detail {

// Replaces the file at path with bytes: a new file beside it is written, flushed to disk and
// renamed over the old one, so the old file stays whole until the new one is. False (and the
// old file untouched, nothing left behind) when any step fails.
bool writeFileAtomically(const std::string& path, std::string_view bytes);

} // namespace qv::detail
