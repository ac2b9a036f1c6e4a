#pragma once

#include "host/Types.h"

#include <cstddef>
#include <filesystem>
#include <string>

namespace host::detail {

// Reads a whole regular file of at most maxBytes. kFileNotFound when nothing is there,
// kBadFileFormat when it is no regular file, too large or unreadable; `why` says which.
ErrorCode readFileBytes(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                        std::string& why);

} // namespace host::detail
