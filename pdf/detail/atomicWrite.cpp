/*
 * Bytes go to a uniquely named sibling, which takes over the target's name only once write, fsync
 * and close have all succeeded; a failure after its creation unlinks it.
 */
#include "pdf/detail/atomicWrite.h"

#include "platform/core/rawWrite.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::detail {

namespace {

// Creates a temporary file beside path that nobody else can have opened (O_EXCL, no links).
int openTemporary(const std::string& path, std::string& tempPath) {
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The process id separates processes and the counter separates calls within one: "a.pdf"
        // in process 12 first tries "a.pdf.12.1.tmp".
        tempPath = path + "." + std::to_string(getpid()) + "." + std::to_string(++counter) + ".tmp";
        const int fd =
            open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

} // namespace

bool writeFileAtomically(const std::string& path, std::string_view bytes) {
    if (path.empty()) {
        return false;
    }
    std::string tempPath;
    const int fd = openTemporary(path, tempPath);
    if (fd < 0) {
        return false;
    }
    bool ok = plat::writeAllToFd(fd, bytes) && fsync(fd) == 0;
    // close stands first in the expression so that the descriptor is released even when ok is
    // already false.
    ok = close(fd) == 0 && ok;
    if (ok && std::rename(tempPath.c_str(), path.c_str()) == 0) {
        return true;
    }
    unlink(tempPath.c_str());
    return false;
}

} // namespace qv::detail
