#include "platform/core/detail/privateFolder.h"

#include <cerrno>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace plat::detail {

namespace {

bool ensurePrivate(const std::filesystem::path& dir) {
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0) {
        return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

} // namespace

std::optional<std::filesystem::path> userPrivateFolder(std::string_view sub) {
    const char* tmp = std::getenv("TMPDIR");
    std::filesystem::path base = (tmp != nullptr && tmp[0] == '/') ? tmp : "/tmp";
    std::filesystem::path dir = base / ("quorvane-" + std::to_string(::getuid()));
    if (!ensurePrivate(dir)) {
        return std::nullopt;
    }
    if (!sub.empty()) {
        dir /= sub;
        if (!ensurePrivate(dir)) {
            return std::nullopt;
        }
    }
    return dir;
}

} // namespace plat::detail
