/*
 * Gives file access through one stream class with two exclusive states: a stream from createWrite
 * holds atomic_, one from createRead holds fd_. Written bytes reach the final path only when Close
 * commits them, so a writer has to call Close and look at its result.
 */
#include "host/IPMStream.h"

#include "faults.h"
#include "files/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace host {

IPMStream::IPMStream(Key, IDFile file, int32_t mode, std::string_view type,
                     std::string_view creator)
    : file_(std::move(file)), mode_(mode), type_(type), creator_(creator) {}

IPMStream::~IPMStream() {
    // Covers a reader dropped without Close; a dropped writer's temporary file goes with atomic_.
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

std::unique_ptr<IPMStream> IPMStream::createWrite(const IDFile& file, int32_t mode,
                                                  std::string_view type, std::string_view creator) {
    auto stream = std::make_unique<IPMStream>(Key(), file, mode, type, creator);
    stream->atomic_ = std::make_unique<detail::AtomicFile>();
    if (!stream->atomic_->Open(file.path())) {
        return nullptr;
    }
    return stream;
}

std::unique_ptr<IPMStream> IPMStream::createRead(const IDFile& file, int32_t mode,
                                                 std::string_view type, std::string_view creator) {
    if (file.empty()) {
        return nullptr;
    }
    const int fd = ::open(file.path().c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return nullptr;
    }
    struct stat st {};
    // Checked on the open descriptor, so the file tested is the very one read later. Folders and
    // devices are refused.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    auto stream = std::make_unique<IPMStream>(Key(), file, mode, type, creator);
    stream->fd_ = fd;
    return stream;
}

bool IPMStream::Write(std::string_view bytes) {
    // A read stream, or one already closed, has no atomic_ and answers false.
    return atomic_ != nullptr && atomic_->Write(bytes);
}

ErrorCode IPMStream::ReadAll(std::size_t maxBytes, std::string& out) {
    out.clear();
    if (fd_ < 0) {
        return kBadFileFormat;
    }
    // Collected apart from out, so a failure midway leaves out empty, not half filled.
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            // A signal interrupted the read before any byte came; it is simply tried again.
            continue;
        }
        if (n < 0) {
            return kBadFileFormat;
        }
        if (n == 0) {
            break;
        }
        // The limit is checked as the bytes come: a file growing while read is refused too.
        if (bytes.size() + static_cast<std::size_t>(n) > maxBytes) {
            return kBadFileFormat;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    out = std::move(bytes);
    return kSuccess;
}

ErrorCode IPMStream::Close() {
    if (atomic_ != nullptr) {
        // An earlier failed Write is found here through ok(), so callers may check Close alone.
        const bool failed = !atomic_->ok() || testing::faults().failFileWrite;
        const bool done = !failed && atomic_->Commit();
        atomic_.reset(); // an uncommitted temporary file goes with it
        return done ? kSuccess : kFileWriteErr;
    }
    if (fd_ >= 0) {
        ::close(fd_);
        // Keeps the destructor from closing the number again, which might by then belong to
        // another file.
        fd_ = -1;
    }
    return kSuccess;
}

} // namespace host
