/*
 * Turns raw bytes into text after a UTF-8 check, and replaces a file in one step by way of a
 * temporary neighbour.
 */
#include "foundation/detail/dataText.h"

#include "platform/core/rawWrite.h"
#include "platform/core/utf.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qv::detail {

std::optional<std::string> textFromData(const plat::Value::Data& data) {
    std::string text(data.begin(), data.end());
    if (!plat::isValidUtf8(text)) {
        return std::nullopt;
    }
    return text;
}

bool writeBytesAtomically(const std::string& path, std::string_view bytes) {
    if (path.empty()) {
        return false;
    }
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        return false;
    }
    bool ok = plat::writeAllToFd(fd, bytes);
    // mkstemp gives access to the owner only, hence the new mode; fsync precedes rename so the
    // contents are flushed before the name points at them.
    ok = ok && ::fchmod(fd, 0644) == 0 && ::fsync(fd) == 0;
    // close stands first in the expression so the descriptor is released even when an earlier step
    // failed.
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
    }
    return ok;
}

} // namespace qv::detail
