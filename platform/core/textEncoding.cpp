/*
 * Converts between UTF-8 text and bytes in nine encodings, and also expands percent escapes.
 * Decoding builds scalar values from the bytes and passes them to appendUtf8, while UTF-8 and
 * ASCII input is only checked and copied. Encoding first validates the whole text, because
 * nextScalar reads continuation bytes without checks, then writes table bytes, plain bytes or
 * fixed-width units. One value that does not fit fails the whole conversion, so no partial result
 * is returned. Nothing is shared between calls except the constant tables.
 */
#include "platform/core/textEncoding.h"

#include "platform/core/utf.h"

#include <array>
#include <cstdint>

namespace plat {

namespace {

// Upper halves (bytes 80..FF) of the two single-byte code pages; the lower halves are ASCII.
constexpr std::array<char16_t, 128> kMacRoman = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3,
    0x00E5, 0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3,
    0x00F2, 0x00F4, 0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3,
    0x00A7, 0x2022, 0x00B6, 0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8,
    0x221E, 0x00B1, 0x2264, 0x2265, 0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA,
    0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF, 0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB,
    0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5, 0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D,
    0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044, 0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02,
    0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1, 0x00CB, 0x00C8, 0x00CD, 0x00CE,
    0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9, 0x0131, 0x02C6, 0x02DC,
    0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};

constexpr std::array<char16_t, 128> kWindows1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039,
    0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3,
    0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB,
    0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3,
    0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB,
    0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

// Decodes one scalar value of valid UTF-8 at text[i] (the caller checked validity).
char32_t nextScalar(std::string_view text, std::size_t& i) {
    // The lead byte alone gives the length and the first bits; each further byte adds six. E2 82
    // AC starts with 2, becomes 0x82, then 0x20AC. On unvalidated text the length could run past
    // the end, so callers must have run isValidUtf8 over the whole text.
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t value = length == 1   ? lead
                     : length == 2 ? lead & 0x1Fu
                     : length == 3 ? lead & 0x0Fu
                                   : lead & 0x07u;
    for (std::size_t k = 1; k < length; ++k) {
        value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3Fu);
    }
    i += length;
    return value;
}

// Has no failure case: bytes below 80 stand for themselves and the table has an entry for each of
// the other 128.
std::string decodeTable(std::string_view bytes, const std::array<char16_t, 128>& table) {
    std::string out;
    // Only an estimate; a table character can take three bytes in UTF-8, and the string grows if
    // needed.
    out.reserve(bytes.size() + bytes.size() / 2);
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        appendUtf8(out, b < 0x80 ? char32_t{b} : char32_t{table[b - 0x80u]});
    }
    return out;
}

// Inverse of decodeTable, by linear search for each non-ASCII character. U+20AC is entry 0 of
// kWindows1252 and gives byte 80, but entry 0x5B of kMacRoman and gives DB. A character without an
// entry ends the conversion with nullopt.
std::optional<std::string> encodeTable(std::string_view text,
                                       const std::array<char16_t, 128>& table) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t c = nextScalar(text, i);
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
            continue;
        }
        bool found = false;
        for (std::size_t k = 0; k < table.size(); ++k) {
            if (table[k] == c) {
                out.push_back(static_cast<char>(0x80 + k));
                found = true;
                break;
            }
        }
        if (!found) {
            return std::nullopt;
        }
    }
    return out;
}

std::optional<std::string> decodeUtf16(std::string_view bytes, bool bigEndian) {
    if (bytes.size() % 2 != 0) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(bytes.size());
    auto unitAt = [&](std::size_t i) {
        const auto b0 = static_cast<unsigned char>(bytes[i]);
        const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? static_cast<char16_t>((b0 << 8) | b1)
                         : static_cast<char16_t>((b1 << 8) | b0);
    };
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        char32_t c = unitAt(i);
        // A high surrogate needs a low one right after it. D83D DE00 gives 0x10000 + (0x3D << 10)
        // + 0x200 = 0x1F600.
        if (c >= 0xD800 && c <= 0xDBFF) {
            // i + 3 is the last byte of the second unit, so this must be tested before unitAt(i +
            // 2) reads it.
            if (i + 3 >= bytes.size()) {
                return std::nullopt;
            }
            const char16_t low = unitAt(i + 2);
            if (low < 0xDC00 || low > 0xDFFF) {
                return std::nullopt;
            }
            c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00u);
            // Skips the low surrogate; the loop's own step skips the high one.
            i += 2;
        } else if (c >= 0xDC00 && c <= 0xDFFF) {
            return std::nullopt;
        }
        appendUtf8(out, c);
    }
    return out;
}

std::optional<std::string> decodeUtf32(std::string_view bytes, bool bigEndian) {
    if (bytes.size() % 4 != 0) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        char32_t c = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            // Picks the most significant byte first in either order, so the shift below is the
            // same for both. Little-endian 41 00 00 00 is read from the back and gives 0x41.
            const auto b = static_cast<unsigned char>(bytes[i + (bigEndian ? k : 3 - k)]);
            c = (c << 8) | b;
        }
        // appendUtf8 does no range check, so surrogates and values past 10FFFF have to be stopped
        // here.
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            return std::nullopt;
        }
        appendUtf8(out, c);
    }
    return out;
}

// Writes the low width bytes of value. For 0x20AC with width 2, big-endian shifts by 8 then 0 and
// gives 20 AC; little-endian shifts by 0 then 8 and gives AC 20.
void putUnit(std::string& out, std::uint32_t value, std::size_t width, bool bigEndian) {
    for (std::size_t k = 0; k < width; ++k) {
        const std::size_t shift = 8 * (bigEndian ? width - 1 - k : k);
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

} // namespace

std::optional<ByteOrderMark> detectByteOrderMark(std::string_view bytes) {
    // UTF-32LE must be tried before UTF-16LE: its mark begins with FF FE too.
    if (bytes.starts_with(std::string_view("\xFF\xFE\x00\x00", 4))) {
        return ByteOrderMark{Encoding::kUtf32LE, 4};
    }
    // The explicit length is needed because the mark contains zero bytes: as a plain literal it
    // would end at the first one, leaving an empty prefix that matches any input.
    if (bytes.starts_with(std::string_view("\x00\x00\xFE\xFF", 4))) {
        return ByteOrderMark{Encoding::kUtf32BE, 4};
    }
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        return ByteOrderMark{Encoding::kUtf8, 3};
    }
    if (bytes.starts_with("\xFF\xFE")) {
        return ByteOrderMark{Encoding::kUtf16LE, 2};
    }
    if (bytes.starts_with("\xFE\xFF")) {
        return ByteOrderMark{Encoding::kUtf16BE, 2};
    }
    return std::nullopt;
}

// Empty input gives an empty string, not nullopt, in each encoding. Only the single-byte encodings
// other than ASCII accept all byte sequences.
std::optional<std::string> decodeText(std::string_view bytes, Encoding encoding) {
    switch (encoding) {
    case Encoding::kUtf8:
        if (!isValidUtf8(bytes)) {
            return std::nullopt;
        }
        return std::string(bytes);
    case Encoding::kAscii:
        for (char ch : bytes) {
            if (static_cast<unsigned char>(ch) >= 0x80) {
                return std::nullopt;
            }
        }
        return std::string(bytes);
    case Encoding::kIsoLatin1: {
        std::string out;
        // A Latin-1 byte is its own code point, at most FF, so it takes at most two UTF-8 bytes
        // and this reservation suffices.
        out.reserve(bytes.size() * 2);
        for (char ch : bytes) {
            appendUtf8(out, static_cast<unsigned char>(ch));
        }
        return out;
    }
    case Encoding::kMacRoman:
        return decodeTable(bytes, kMacRoman);
    case Encoding::kWindows1252:
        return decodeTable(bytes, kWindows1252);
    case Encoding::kUtf16LE:
        return decodeUtf16(bytes, false);
    case Encoding::kUtf16BE:
        return decodeUtf16(bytes, true);
    case Encoding::kUtf32LE:
        return decodeUtf32(bytes, false);
    case Encoding::kUtf32BE:
        return decodeUtf32(bytes, true);
    }
    // Reached only when the value is none of the enumerators.
    return std::nullopt;
}

std::optional<std::string> encodeText(std::string_view text, Encoding encoding) {
    // This must stay ahead of the switch: nextScalar depends on it, and toUtf16 would otherwise
    // turn bad bytes into U+FFFD instead of failing.
    if (!isValidUtf8(text)) {
        return std::nullopt;
    }
    switch (encoding) {
    case Encoding::kUtf8:
        return std::string(text);
    case Encoding::kAscii:
    case Encoding::kIsoLatin1: {
        // Both encodings store the code point as one byte and differ only in the first value that
        // no longer fits. U+00E9 fails in ASCII but gives byte E9 in Latin-1.
        const char32_t limit = encoding == Encoding::kAscii ? 0x80 : 0x100;
        std::string out;
        std::size_t i = 0;
        while (i < text.size()) {
            const char32_t c = nextScalar(text, i);
            if (c >= limit) {
                return std::nullopt;
            }
            out.push_back(static_cast<char>(c));
        }
        return out;
    }
    case Encoding::kMacRoman:
        return encodeTable(text, kMacRoman);
    case Encoding::kWindows1252:
        return encodeTable(text, kWindows1252);
    case Encoding::kUtf16LE:
    case Encoding::kUtf16BE: {
        const bool big = encoding == Encoding::kUtf16BE;
        std::string out;
        // A character above U+FFFF arrives as two surrogate units, and each is put in the
        // requested byte order separately.
        for (char16_t unit : toUtf16(text)) {
            putUnit(out, unit, 2, big);
        }
        return out;
    }
    case Encoding::kUtf32LE:
    case Encoding::kUtf32BE: {
        const bool big = encoding == Encoding::kUtf32BE;
        std::string out;
        std::size_t i = 0;
        while (i < text.size()) {
            putUnit(out, nextScalar(text, i), 4, big);
        }
        return out;
    }
    }
    return std::nullopt;
}

int hexDigitValue(char32_t c) {
    if (c >= '0' && c <= '9') {
        return static_cast<int>(c - '0');
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<int>(c - 'a') + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<int>(c - 'A') + 10;
    }
    return -1;
}

// Works in one pass and does not rescan what it produced, so "%2541" becomes "%41", not "A". The
// escapes may give any byte values, so the result need not be valid UTF-8.
std::string decodePercentEscapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto hexAt = [&](std::size_t k) {
            return hexDigitValue(static_cast<unsigned char>(text[k]));
        };
        // Both digits must lie inside the text, so a trailing "%4" is copied unchanged. For "%4A"
        // the byte is 4 * 16 + 10 = 0x4A.
        if (text[i] == '%' && i + 2 < text.size() && hexAt(i + 1) >= 0 && hexAt(i + 2) >= 0) {
            out.push_back(static_cast<char>(hexAt(i + 1) * 16 + hexAt(i + 2)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::optional<std::string> decodeDetectedUnicode(std::string_view bytes) {
    // A mark settles the encoding: if the rest does not decode in it, the result is nullopt and
    // UTF-8 is not tried.
    if (auto mark = detectByteOrderMark(bytes)) {
        return decodeText(bytes.substr(mark->length), mark->encoding);
    }
    return decodeText(bytes, Encoding::kUtf8);
}

} // namespace plat
