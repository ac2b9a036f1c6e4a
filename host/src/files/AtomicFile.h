#pragma once

#include "platform/core/AtomicFileWriter.h"

#include <string>
#include <string_view>

namespace host::detail {

// A file that takes the place of its final path only when complete, so readers never see half
// a file, a failed write leaves the old one and a killed process leaves nothing beside it (the
// platform's atomic writer). An existing file keeps its permissions; a new one gets the umask's.
// Dropped without Commit, the temporary file is removed.
class AtomicFile {
public:
    AtomicFile() = default;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // False when the folder cannot take a new file.
    bool Open(const std::string& path);
    // False after any failed write; later writes are dropped.
    bool Write(std::string_view bytes);
    // Flushes to disk and puts the file in place; false (and nothing at `path` changed) on any
    // failure.
    bool Commit();
    bool ok() const { return out_.ok(); }
    // Why the last Open, Write or Commit failed: "PATH: REASON" with the system's reason.
    const std::string& error() const { return error_; }

private:
    plat::AtomicFileWriter out_;
    std::string error_;
};

} // namespace host::detail
