/*
 * Reshapes text by trimming, splitting, measuring, copying and hex decoding, each function working
 * alone on its arguments.
 */
#include "foundation/textUtils.h"

namespace qv {

std::string stringByTrimmingWhitespace(std::string_view text) {
    return plat::trimWhitespaceAndNewlines(text);
}

// Breaks are dropped, not replaced by a space: "a\r\nb" becomes "ab".
std::string stringByRemovingLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n') {
            out.push_back(c);
        }
    }
    return out;
}

// The parts are views into the given text and are valid only while it lives. "a,,b" gives "a", "",
// "b"; empty text gives one empty part.
std::vector<std::string_view> componentsSeparatedByCharacter(std::string_view text,
                                                             char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

std::size_t wstrlen(const char16_t* text) {
    if (text == nullptr) {
        return 0;
    }
    return std::u16string_view(text).size();
}

// Copies up to the first NUL, or everything when there is none, and returns the length in UTF-16
// units, not bytes.
std::size_t wstrcpy(std::u16string& destination, std::u16string_view source) {
    const std::size_t nul = source.find(u'\0');
    destination.assign(source.substr(0, nul));
    return destination.size();
}

// Digits are taken in pairs, so "4869" gives "Hi". An unpaired last character is ignored without
// being checked; a non-digit in a pair makes the whole result nil. "410042" gives "A", because the
// zero byte ends the text.
Text hex2bin(std::string_view hexText) {
    std::string bytes;
    bytes.reserve(hexText.size() / 2);
    for (std::size_t i = 0; i + 1 < hexText.size(); i += 2) {
        const int high = plat::hexDigitValue(static_cast<unsigned char>(hexText[i]));
        const int low = plat::hexDigitValue(static_cast<unsigned char>(hexText[i + 1]));
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>((high << 4) | low));
    }
    // Read as a C string: the text ends at the first NUL byte.
    bytes.resize(std::string_view(bytes).find('\0') == std::string_view::npos
                     ? bytes.size()
                     : std::string_view(bytes).find('\0'));
    return plat::decodeText(bytes, plat::Encoding::kUtf8);
}

} // namespace qv
