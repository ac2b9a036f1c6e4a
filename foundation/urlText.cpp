/*
 * Percent-encodes and decodes text byte by byte, so a non-ASCII character becomes one escape for
 * each of its UTF-8 bytes. encodeURL escapes the delimiters too and suits a single component,
 * while stringByAddingPercentEscapes leaves them bare so that a whole URL keeps its structure.
 * urlWithString builds on the latter and then checks the scheme of the escaped text.
 */
#include "foundation/textUtils.h"

#include <cctype>

namespace qv {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The unsigned byte keeps both table indexes within 0 to 15: "é", bytes C3 A9, takes two calls and
// gives "%C3%A9".
void appendEscape(std::string& out, unsigned char byte) {
    out.push_back('%');
    out.push_back(kHexDigits[byte >> 4]);
    out.push_back(kHexDigits[byte & 0x0F]);
}

bool isAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Unreserved and sub-delimiters plus ":" "@" "/" "?": what may stand unescaped in a query.
bool allowedInQuery(char c) {
    // "%" is not in the list, so an escape already in the text is escaped again: "%20" becomes
    // "%2520". "#" is escaped as well.
    return isAsciiAlnum(c) ||
           std::string_view("-._~!$&'()*+,;=:@/?").find(c) != std::string_view::npos;
}

} // namespace

std::string encodeURL(std::string_view text) {
    std::string out;
    // Three output bytes per input byte is the worst case, so the loop never reallocates.
    out.reserve(text.size() * 3);
    for (char c : text) {
        if (isAsciiAlnum(c) || c == '-' || c == '.' || c == '_') {
            out.push_back(c);
        } else {
            appendEscape(out, static_cast<unsigned char>(c));
        }
    }
    return out;
}

std::string decodeURL(std::string_view text) {
    return plat::decodePercentEscapes(text);
}

void decodeURL(std::string& inPlace) {
    if (inPlace.find('%') == std::string::npos) {
        return;
    }
    inPlace = decodeURL(std::string_view(inPlace));
}

std::string stringByAddingPercentEscapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (allowedInQuery(c)) {
            out.push_back(c);
        } else {
            appendEscape(out, static_cast<unsigned char>(c));
        }
    }
    return out;
}

Text urlWithString(const Text& text) {
    if (!text || text->empty()) {
        return std::nullopt;
    }
    std::string escaped = stringByAddingPercentEscapes(*text);
    // A ":" before the first "/" or "?" ends a scheme, which must be a letter and then letters,
    // digits, "+", "-" or "."; a relative reference may not have one in its first segment.
    const std::size_t colon = escaped.find(':');
    // With no "/" or "?" the search gives npos, the largest value, so the colon in "mailto:x"
    // counts as a scheme end. In "a/b:c" the slash comes first and the check is skipped.
    if (colon != std::string::npos && colon < escaped.find_first_of("/?")) {
        if (colon == 0 || !std::isalpha(static_cast<unsigned char>(escaped[0]))) {
            return std::nullopt;
        }
        for (std::size_t i = 1; i < colon; ++i) {
            const char c = escaped[i];
            // The scan sees escaped text, so a space in the scheme fails on its "%": "my app:x"
            // gives nil.
            if (!isAsciiAlnum(c) && c != '+' && c != '-' && c != '.') {
                return std::nullopt;
            }
        }
    }
    return escaped;
}

} // namespace qv
