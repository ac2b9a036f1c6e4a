#pragma once

#include <string>
#include <string_view>

namespace host::detail {

// A file written beside its final path under a unique temporary name and renamed into place
// only when complete, so readers never see half a file and a failed write leaves the old one.
// Dropped without Commit, the temporary file is removed.
class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False when the folder cannot take a new file.
    bool Open(const std::string& path);
    // False after any failed write; later writes are dropped.
    bool Write(std::string_view bytes);
    // Flushes to disk and renames; false (and nothing at `path` changed) on any failure.
    bool Commit();
    bool ok() const { return fd_ >= 0 && ok_; }

private:
    void discard();

    std::string path_;
    std::string tmp_;
    int fd_ = -1;
    bool ok_ = false;
};

} // namespace host::detail
