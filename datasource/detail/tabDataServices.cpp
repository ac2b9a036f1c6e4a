/*
 * Reads files, asks stat() about paths, shows modal alerts and turns record values into text. The
 * functions share no state, so no order of calls is needed. The file functions report failure
 * through their result (nullopt, false or 0), without a reason.
 */
#include "datasource/detail/tabDataServices.h"

#include "platform/core/utf.h"
#include "platform/ui/Alert.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace qv::detail {

// Stand-ins until the foundation's file, text, bundle and alert functions are in place.

std::optional<std::string> readDataFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    // An empty file sets the fail bit of `buffer`, not of `in`, so it gives an empty text rather
    // than nullopt.
    if (in.bad()) {
        return std::nullopt;
    }
    std::string bytes = std::move(buffer).str();
    // Left in, the mark would pass the UTF-8 check and stay as the text's first character.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.erase(0, 3);
    }
    if (!plat::isValidUtf8(bytes)) {
        return std::nullopt;
    }
    return bytes;
}

bool itemExistsAt(const std::string& path) {
    // stat() follows links, so a link to nothing counts as absent.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::int64_t modTimeNanoseconds(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return 0;
    }
    // Widened before multiplying: 3 s and 5 ns give 3'000'000'005, more than a signed 32-bit
    // number holds.
    return static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 +
           static_cast<std::int64_t>(st.st_mtim.tv_nsec);
}

std::optional<std::uint64_t> fileSizeAt(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(st.st_size);
}

std::optional<std::string> resourcePath(std::string_view, std::string_view) {
    return std::nullopt;
}

void showExceptionAlert(const std::exception& exception) {
    plat::AlertRequest request;
    request.message = exception.what();
    plat::Alert(std::move(request)).runModal();
}

void showKeyAlert(const char* key) {
    plat::AlertRequest request;
    request.message = key;
    request.key = key;
    plat::Alert(std::move(request)).runModal();
}

bool textsEqual(std::string_view a, std::string_view b) {
    return a == b;
}

std::optional<std::string> recordString(const plat::Value& record, std::string_view key) {
    // Held in a local so that the pointer from asString() stays usable until the text is copied.
    const plat::Value value = record.get(key);
    if (const std::string* text = value.asString()) {
        return *text;
    }
    if (auto i = value.asInteger()) {
        return std::to_string(*i);
    }
    return std::nullopt;
}

} // namespace qv::detail
