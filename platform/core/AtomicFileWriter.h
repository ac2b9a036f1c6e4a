#pragma once

#include <string>
#include <string_view>

#include <sys/types.h>

namespace plat {

// Writes a file that replaces its target only once complete. Where the file system allows it
// the bytes go to an unnamed file in the target's folder (O_TMPFILE), which is linked under a
// hidden name and renamed over the target at commit, so a process killed meanwhile leaves
// nothing behind; elsewhere to a hidden named file beside the target, removed on every failure.
// An existing target keeps its permissions; a new one gets 0666 less the umask. Dropped without
// commit, the temporary goes. Commit flushes the file and its folder to disk, except for a file
// directly in the private temporary folder (privateTemporaryFolder), which is scratch.
//
// Errors read "PATH: REASON" with the system's reason ("No space left on device", "File too
// large"); a process that meets a file-size limit must ignore SIGXFSZ to see the latter.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // False when the target is a folder or its folder cannot take a new file.
    bool open(const std::string& path, std::string* error = nullptr);
    // False after any failed write; later writes are dropped and commit reports the first error.
    bool write(std::string_view bytes);
    // Flushes to disk (not scratch files) and puts the file in place; false (the target
    // untouched) on any failure.
    bool commit(std::string* error = nullptr);
    // Drops what was written.
    void discard();
    bool ok() const { return fd_ >= 0 && errorCode_ == 0; }

private:
    void fail(const std::string& what, int code);
    bool linkUnnamed();

    std::string path_;
    std::string tempPath_; // empty while the file has no name
    int fd_ = -1;
    mode_t mode_ = 0644;
    bool keepMode_ = false; // the target existed: mode_ is its mode
    bool durable_ = true;   // flushed to disk at commit
    int errorCode_ = 0;
    std::string errorWhat_;
};

} // namespace plat
