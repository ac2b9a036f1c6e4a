/*
 * Turns bytes of unknown encoding into UTF-8 text. Valid UTF-8 is preferred over a guess;
 * stringEncodingWithData picks between two single-byte encodings only when the Unicode attempts
 * have failed. Files that cannot be read or decoded give nil, whereas stringWithData gives an
 * empty string.
 */
#include "foundation/textUtils.h"

#include "platform/core/fileSystem.h"
#include "platform/core/utf.h"

namespace qv {

namespace {

// Data files larger than this are not taken as text: the reader would hold them several times.
constexpr std::uint64_t kMaxTextFileBytes = std::uint64_t{512} << 20;

constexpr std::string_view kMacRomanMarks = "\x80\x85\x86\x8A\x9A\x9F\xA7";
constexpr std::string_view kWindowsMarks = "\xC4\xD6\xDC\xDF\xE4\xF6\xFC";

std::string_view withoutUtf8Mark(std::string_view bytes) {
    return bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
}

} // namespace

// The first byte found in either table decides and later bytes are not looked at, so the order of
// the data matters. Data with no marked byte counts as Mac Roman.
plat::Encoding stringEncodingWithData(std::string_view data) {
    for (char c : data) {
        if (kMacRomanMarks.find(c) != std::string_view::npos) {
            return plat::Encoding::kMacRoman;
        }
        if (kWindowsMarks.find(c) != std::string_view::npos) {
            return plat::Encoding::kWindows1252;
        }
    }
    return plat::Encoding::kMacRoman;
}

Text stringWithContentsOfFile(const std::string& path) {
    auto bytes = plat::readFile(path, nullptr, kMaxTextFileBytes);
    if (!bytes) {
        return std::nullopt;
    }
    // Plain UTF-8, the common case, is its own text: no second copy of a large file.
    if (!plat::detectByteOrderMark(*bytes) && plat::isValidUtf8(*bytes)) {
        return std::move(*bytes);
    }
    // Only bytes with a byte order mark, or that are not valid UTF-8, get this far.
    if (auto text = plat::decodeDetectedUnicode(*bytes)) {
        return text;
    }
    return plat::decodeText(*bytes, stringEncodingWithData(*bytes));
}

std::string stringWithData(std::optional<std::string_view> data) {
    if (!data) {
        return {};
    }
    if (plat::isValidUtf8(*data)) {
        // A leading mark is itself valid UTF-8 and would otherwise stay in the text as an
        // invisible first character.
        return std::string(withoutUtf8Mark(*data));
    }
    return plat::decodeText(*data, stringEncodingWithData(*data)).value_or(std::string());
}

std::string stringWithData(const plat::Value::Data& data) {
    return stringWithData(
        std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

Text dataWithString(const Text& text) {
    return text;
}

Text stringWithCString(const char* utf8) {
    if (utf8 == nullptr) {
        return std::nullopt;
    }
    return plat::decodeText(utf8, plat::Encoding::kUtf8);
}

Text stringWithBytes(std::string_view bytes, plat::Encoding encoding) {
    return plat::decodeText(bytes, encoding);
}

} // namespace qv
