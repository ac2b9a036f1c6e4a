/*
 * Passes each step to the platform writer and keeps the reason from Open or Commit.
 */
#include "files/AtomicFile.h"

namespace host::detail {

bool AtomicFile::Open(const std::string& path) {
    error_.clear();
    return out_.open(path, &error_);
}

bool AtomicFile::Write(std::string_view bytes) {
    return out_.write(bytes);
}

bool AtomicFile::Commit() {
    return out_.commit(&error_);
}

} // namespace host::detail
