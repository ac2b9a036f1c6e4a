#include "platform/core/AtomicFileWriter.h"

#include "platform/core/detail/sideFiles.h"
#include "platform/core/fileSystem.h"
#include "platform/core/numberText.h"
#include "platform/core/rawWrite.h"
#include "platform/core/standardFolders.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

constexpr const char* kTempTag = ".tmp-";

void setError(std::string* error, const std::string& what, int code) {
    if (error != nullptr) {
        *error = what + ": " + std::strerror(code);
    }
}

// File systems without unnamed files answer these; anything else is a real refusal.
bool unnamedFilesUnsupported(int code) {
    return code == EOPNOTSUPP || code == EISDIR || code == EINVAL;
}

// Files straight inside the user's private temporary folder (barcode pages, chunks of an
// export, unpacked pictures) are scratch: they are made again when needed, so a crash may lose
// them and flushing each to disk buys nothing. It cost more than making a barcode page. Any
// other spelling of the folder is flushed as usual.
bool isScratchFile(const std::string& path) {
    const std::string root = sharedTemporaryRoot();
    const std::string scratch =
        (root == "/" ? "" : root) + "/quorvane-" + formatUnsigned(::geteuid());
    return folderName(path) == scratch;
}

} // namespace

AtomicFileWriter::~AtomicFileWriter() {
    discard();
}

bool AtomicFileWriter::open(const std::string& path, std::string* error) {
    discard();
    if (path.empty() || path.back() == '/') {
        setError(error, path.empty() ? "(empty path)" : path, path.empty() ? ENOENT : EISDIR);
        return false;
    }
    // A new file is made with 0666 and the system takes the umask off (reading the umask
    // without a race means parsing /proc, once per file); an existing target's mode is put on
    // the temporary at commit.
    keepMode_ = false;
    struct stat existing {};
    if (::stat(path.c_str(), &existing) == 0) {
        if (S_ISDIR(existing.st_mode)) {
            setError(error, path, EISDIR);
            return false;
        }
        mode_ = existing.st_mode & 07777;
        keepMode_ = true;
    }
    const mode_t createMode = keepMode_ ? 0600 : 0666;
    path_ = path;
    durable_ = !isScratchFile(path);
    const std::string folder = folderName(path);
    fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, createMode);
    if (fd_ < 0 && unnamedFilesUnsupported(errno)) {
        tempPath_ = detail::sideName(path, kTempTag);
        fd_ = ::open(tempPath_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, createMode);
        if (fd_ < 0) {
            const int code = errno;
            setError(error, tempPath_, code);
            tempPath_.clear();
            return false;
        }
    } else if (fd_ < 0) {
        setError(error, path, errno);
        return false;
    }
    errorCode_ = 0;
    errorWhat_.clear();
    return true;
}

bool AtomicFileWriter::write(std::string_view bytes) {
    if (!ok()) {
        return false;
    }
    if (!writeAllToFd(fd_, bytes)) {
        fail(path_, errno);
        return false;
    }
    return true;
}

void AtomicFileWriter::fail(const std::string& what, int code) {
    if (errorCode_ == 0) {
        errorCode_ = code != 0 ? code : EIO;
        errorWhat_ = what;
    }
}

// The unnamed file gets a hidden name in its folder; rename then puts it over the target.
bool AtomicFileWriter::linkUnnamed() {
    tempPath_ = detail::sideName(path_, kTempTag);
    const std::string self = "/proc/self/fd/" + std::to_string(fd_);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, tempPath_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
        return true;
    }
    // Without /proc, the call that needs a privilege.
    if (::linkat(fd_, "", AT_FDCWD, tempPath_.c_str(), AT_EMPTY_PATH) == 0) {
        return true;
    }
    fail(path_, errno);
    tempPath_.clear();
    return false;
}

bool AtomicFileWriter::commit(std::string* error) {
    if (fd_ < 0) {
        setError(error, path_.empty() ? "(no file)" : path_, EBADF);
        return false;
    }
    if (errorCode_ == 0 &&
        ((keepMode_ && ::fchmod(fd_, mode_) != 0) || (durable_ && ::fsync(fd_) != 0))) {
        fail(path_, errno);
    }
    if (errorCode_ == 0 && tempPath_.empty()) {
        linkUnnamed();
    }
    if (::close(fd_) != 0) {
        fail(path_, errno);
    }
    fd_ = -1;
    if (errorCode_ == 0 && ::rename(tempPath_.c_str(), path_.c_str()) != 0) {
        fail(path_, errno);
    }
    if (errorCode_ != 0) {
        if (!tempPath_.empty()) {
            ::unlink(tempPath_.c_str());
        }
        tempPath_.clear();
        setError(error, errorWhat_, errorCode_);
        return false;
    }
    tempPath_.clear();
    if (durable_) {
        detail::fsyncFolderOf(path_);
    }
    return true;
}

void AtomicFileWriter::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
        if (!tempPath_.empty()) {
            ::unlink(tempPath_.c_str());
        }
    }
    tempPath_.clear();
    errorCode_ = 0;
    errorWhat_.clear();
}

} // namespace plat
