#pragma once

#include "platform/script/WorkbookLimits.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct zip;

namespace plat {

// A ZIP archive opened for reading (libzip). Member sizes come from the central directory, but
// reads never trust them: a member is inflated up to a cap and refused beyond it. Not thread-safe.
class ZipArchive {
public:
    struct Entry {
        std::string name;
        std::uint64_t size = 0; // inflated size as the directory declares it
        bool isLink = false;    // a symbolic link stored with Unix attributes
    };

    // nullptr when the file is missing, larger than limits.maxArchiveBytes, has more than
    // limits.maxEntries entries or is no ZIP archive; `error` then says which.
    static std::unique_ptr<ZipArchive> open(const std::string& path, const WorkbookLimits& limits,
                                            std::string* error = nullptr);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    const std::vector<Entry>& entries() const { return entries_; }
    bool contains(const std::string& name) const;
    // The member's bytes, inflated; nullopt when there is no such member, it cannot be read or
    // it inflates to more than maxBytes.
    std::optional<std::string> read(const std::string& name, std::uint64_t maxBytes,
                                    std::string* error = nullptr) const;

    class Key {
        friend class ZipArchive;
        Key() = default;
    };
    ZipArchive(Key, zip* archive, std::vector<Entry> entries);

private:
    zip* archive_;
    std::vector<Entry> entries_;
};

} // namespace plat
