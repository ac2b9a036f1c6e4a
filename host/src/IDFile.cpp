#include "host/IDFile.h"

namespace host {

namespace {

// The digit's value, 0 to 15, or -1, which the caller uses to reject an escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

} // namespace

namespace FileUtils {

PMString IDFileToPMString(const IDFile& file) {
    return PMString::fromUtf8(file.path());
}

std::optional<IDFile> FileURLToSysFile(std::string_view text) {
    constexpr std::string_view kScheme = "file://";
    // A plain path is taken as it stands, so a '%' in it is not decoded.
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
    std::string path;
    path.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // "%41" gives 4 * 16 + 1 = 65, 'A'. An incomplete or malformed escape is copied literally.
        if (text[i] == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            path.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            path.push_back(text[i]);
        }
    }
    return IDFile(std::move(path));
}

} // namespace FileUtils

} // namespace host
