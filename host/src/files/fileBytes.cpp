/*
 * Loads a small file whole, testing its existence, kind and size in turn before one read of
 * exactly that many bytes.
 */
#include "files/fileBytes.h"

#include <fstream>

namespace host::detail {

ErrorCode readFileBytes(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                        std::string& why) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    std::string name = path.filename().string();
    if (!fs::exists(status)) {
        why = "no file " + name;
        return kFileNotFound;
    }
    if (!fs::is_regular_file(status)) {
        why = name + " is not a regular file";
        return kBadFileFormat;
    }
    auto size = fs::file_size(path, ec);
    if (ec) {
        why = "cannot read " + name;
        return kBadFileFormat;
    }
    // Tested before the buffer is allocated, so an oversized file costs no memory. A file of
    // exactly maxBytes passes.
    if (size > maxBytes) {
        why = name + " is larger than " + std::to_string(maxBytes) + " bytes";
        return kBadFileFormat;
    }
    std::ifstream in(path, std::ios::binary);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
        why = "cannot read " + name;
        return kBadFileFormat;
    }
    // The caller's string is assigned only here, so every failure above leaves it as it was.
    out = std::move(bytes);
    return kSuccess;
}

} // namespace host::detail
