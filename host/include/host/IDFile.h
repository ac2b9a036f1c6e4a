#pragma once

#include "host/PMString.h"

#include <optional>
#include <string>

namespace host {

// A file reference: a POSIX path.
class IDFile {
public:
    IDFile() = default;
    explicit IDFile(std::string path) : path_(std::move(path)) {}

    const std::string& path() const { return path_; }
    bool empty() const { return path_.empty(); }
    bool operator==(const IDFile&) const = default;

private:
    std::string path_;
};

namespace FileUtils {
PMString IDFileToPMString(const IDFile& file);
// Accepts a POSIX path or "file://" URL text (percent escapes decoded); nothing for other URLs.
std::optional<IDFile> FileURLToSysFile(std::string_view urlOrPath);
} // namespace FileUtils

} // namespace host
