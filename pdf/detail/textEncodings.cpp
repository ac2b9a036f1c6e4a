/*
 * Converts PDF byte strings to UTF-8 and, for Mac OS Roman, back again. The decoders first build
 * UTF-16 units and leave the UTF-8 step to plat::toUtf8. Bytes below 0x80 have the same value in
 * both single-byte encodings, so the tables start at 0x80 and are indexed by the byte minus 0x80.
 * The way back searches the same Mac OS Roman table, which keeps the two directions in agreement.
 */
#include "pdf/detail/textEncodings.h"

#include "platform/core/utf.h"

#include <array>
#include <cstdint>

namespace qv::detail {

namespace {

// Upper halves, 0x80 to 0xFF.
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

// 0x80 to 0x9F; the five unassigned bytes map to the C1 controls of the same value, and
// 0xA0 to 0xFF are Latin-1.
constexpr std::array<char16_t, 32> kWindows1252 = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

} // namespace

// Byte 0x8A, for example, is index 10 of the table, U+00E4.
std::string macRomanToUtf8(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size());
    for (char c : bytes) {
        // Where char is signed, 0x8A would be negative and pass for a value below 0x80 without
        // this cast.
        const auto b = static_cast<unsigned char>(c);
        units.push_back(b < 0x80 ? char16_t{b} : kMacRoman[b - 0x80u]);
    }
    return plat::toUtf8(units);
}

std::string windows1252ToUtf8(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size());
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // Only 0x80 to 0x9F go through the table: 0x80 becomes U+20AC, while 0xE9 is already the
        // code point U+00E9.
        units.push_back(b >= 0x80 && b < 0xA0 ? kWindows1252[b - 0x80u] : char16_t{b});
    }
    return plat::toUtf8(units);
}

std::optional<std::string> utf8ToMacRoman(std::string_view utf8) {
    if (!plat::isValidUtf8(utf8)) {
        return std::nullopt;
    }
    std::string out;
    out.reserve(utf8.size());
    // A character outside the basic plane arrives as two surrogates. Neither is in the table, so
    // the whole text is refused; no partial result is returned.
    for (char16_t unit : plat::toUtf16(utf8)) {
        if (unit < 0x80) {
            out.push_back(static_cast<char>(unit));
            continue;
        }
        bool found = false;
        // The position found gives the byte: U+20AC is at index 91, and 0x80 + 91 is 0xDB.
        for (std::size_t i = 0; i < kMacRoman.size(); ++i) {
            if (kMacRoman[i] == unit) {
                out.push_back(static_cast<char>(0x80u + i));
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

std::string utf16BEToUtf8(std::string_view bytes) {
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // Testing i + 1 keeps the low byte in range and also works for empty input, where size() - 1
    // would wrap. The bytes 00 41 00 give the single unit 0x0041.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const auto hi = static_cast<unsigned char>(bytes[i]);
        const auto lo = static_cast<unsigned char>(bytes[i + 1]);
        units.push_back(static_cast<char16_t>((hi << 8) | lo));
    }
    return plat::toUtf8(units);
}

// The order of the tests matters, as Mac OS Roman accepts any bytes. C3 A9 is valid UTF-8 and
// stays one character; read as Mac OS Roman it would become U+221A and U+00A9.
std::string textWithBytes(std::string_view bytes) {
    if (plat::isValidUtf8(bytes)) {
        return std::string(bytes);
    }
    return macRomanToUtf8(bytes);
}

} // namespace qv::detail
