#pragma once

#include "host/IDFile.h"
#include "host/Types.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace host {

namespace detail {
class AtomicFile;
}

// A file stream. A write stream fills a temporary file beside its target and renames it over the
// target only on Close, so a failed or abandoned write leaves the old file as it was; a read
// stream hands the file's bytes up to a limit. The mode value, file type and creator are kept
// as the SDK hands them (this host has no file types).
class IPMStream {
    struct Key {
        explicit Key() = default;
    };

public:
    // Made only through createWrite and createRead.
    IPMStream(Key, IDFile file, int32_t mode, std::string_view type, std::string_view creator);
    ~IPMStream();
    IPMStream(const IPMStream&) = delete;
    IPMStream& operator=(const IPMStream&) = delete;

    // Null when the folder takes no new file (write) or nothing readable is there (read).
    static std::unique_ptr<IPMStream> createWrite(const IDFile& file, int32_t mode,
                                                  std::string_view type, std::string_view creator);
    static std::unique_ptr<IPMStream> createRead(const IDFile& file, int32_t mode,
                                                 std::string_view type, std::string_view creator);

    const IDFile& GetFile() const { return file_; }
    int32_t GetMode() const { return mode_; }
    const std::string& GetFileType() const { return type_; }
    const std::string& GetCreator() const { return creator_; }
    bool IsWriting() const { return atomic_ != nullptr; }

    // Write streams: false once any write failed (later writes are dropped).
    bool Write(std::string_view bytes);
    // Read streams: the whole rest of the file; kBadFileFormat when it holds more than maxBytes
    // or cannot be read, with nothing in `out`.
    ErrorCode ReadAll(std::size_t maxBytes, std::string& out);
    // Write streams put the file in place (kFileWriteErr when any step failed, the target then
    // untouched); read streams just close. A stream closes once.
    ErrorCode Close();

private:
    IDFile file_;
    int32_t mode_;
    std::string type_;
    std::string creator_;
    std::unique_ptr<detail::AtomicFile> atomic_; // write streams
    int fd_ = -1;                                // read streams
};

} // namespace host
