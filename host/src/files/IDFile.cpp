/*
 * Converts file paths to text, and file URLs or absolute paths to files.
 */
#include "host/IDFile.h"

#include "platform/core/textEncoding.h"

namespace host {

namespace FileUtils {

PMString IDFileToPMString(const IDFile& file) {
    return PMString::fromUtf8(file.path());
}

std::optional<IDFile> FileURLToSysFile(std::string_view text) {
    constexpr std::string_view kScheme = "file://";
    if (text.substr(0, kScheme.size()) != kScheme) {
        if (!text.empty() && text.front() == '/') {
            return IDFile(std::string(text));
        }
        return std::nullopt;
    }
    text.remove_prefix(kScheme.size());
    // "file://localhost/x" names the same file as "file:///x".
    if (text.substr(0, 9) == "localhost") {
        text.remove_prefix(9);
    }
    if (text.empty() || text.front() != '/') {
        return std::nullopt;
    }
    std::string path = plat::decodePercentEscapes(text);
    return IDFile(std::move(path));
}

} // namespace FileUtils

} // namespace host
