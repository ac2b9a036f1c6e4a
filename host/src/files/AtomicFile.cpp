#include "files/AtomicFile.h"

#include "platform/core/rawWrite.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace host::detail {

AtomicFile::~AtomicFile() {
    discard();
}

bool AtomicFile::Open(const std::string& path) {
    discard();
    if (path.empty() || path.back() == '/') {
        return false;
    }
    path_ = path;
    std::string pattern = path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
        return false;
    }
    tmp_ = name.data();
    // mkostemp makes the file private; a finished output is an ordinary readable file.
    ::fchmod(fd_, 0644);
    ok_ = true;
    return true;
}

bool AtomicFile::Write(std::string_view bytes) {
    if (!ok()) {
        return false;
    }
    ok_ = plat::writeAllToFd(fd_, bytes);
    return ok_;
}

bool AtomicFile::Commit() {
    if (fd_ < 0) {
        return false;
    }
    bool done = ok_ && ::fsync(fd_) == 0;
    done = ::close(fd_) == 0 && done;
    fd_ = -1;
    done = done && ::rename(tmp_.c_str(), path_.c_str()) == 0;
    if (!done) {
        ::unlink(tmp_.c_str());
    }
    tmp_.clear();
    ok_ = false;
    return done;
}

void AtomicFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        ::unlink(tmp_.c_str());
    }
    tmp_.clear();
    ok_ = false;
}

} // namespace host::detail
