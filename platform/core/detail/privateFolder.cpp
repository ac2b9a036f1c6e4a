/*
 * Returns the user's private temporary root itself for an empty `sub`; otherwise the subfolder
 * must also pass ensurePrivateFolder for the effective user.
 */
#include "platform/core/detail/privateFolder.h"

#include "platform/core/standardFolders.h"

#include <string>
#include <unistd.h>

namespace plat::detail {

std::optional<std::filesystem::path> userPrivateFolder(std::string_view sub) {
    auto root = privateTemporaryFolder();
    if (!root) {
        return std::nullopt;
    }
    std::filesystem::path dir = *root;
    if (!sub.empty()) {
        dir /= sub;
        if (!ensurePrivateFolder(dir.string(), ::geteuid())) {
            return std::nullopt;
        }
    }
    return dir;
}

} // namespace plat::detail
