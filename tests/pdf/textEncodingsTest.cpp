// The encodings the PDF model relies on for names, keys and strings.
#include "foundation/textUtils.h"
#include "platform/core/textEncoding.h"

#include <gtest/gtest.h>

namespace {

using plat::Encoding;

// Failure becomes a visible text instead of an empty optional, so a byte that cannot be decoded
// shows up as a mismatch in the comparison.
std::string macRomanToUtf8(const std::string& bytes) {
    return plat::decodeText(bytes, Encoding::kMacRoman).value_or("(failed)");
}

TEST(TextEncodings, MacRomanRoundTripsEveryByte) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        // The count and character constructor keeps byte 0 as a string of length one.
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(plat::encodeText(macRomanToUtf8(byte), Encoding::kMacRoman), byte);
    }
}

TEST(TextEncodings, KnownCharacters) {
    const struct {
        const char* label;
        std::string bytes;
        std::string utf8;
    } macRoman[] = {
        {"a umlaut", "\x8A", "\xC3\xA4"},
        {"euro", "\xDB", "\xE2\x82\xAC"},
        {"binary comment", "\xE2\xE3\xCF\xD3", "\xE2\x80\x9A\xE2\x80\x9E\xC5\x93\xE2\x80\x9D"},
        {"caron", "\xFF", "\xCB\x87"},
    };
    for (const auto& c : macRoman) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(macRomanToUtf8(c.bytes), c.utf8);
    }
    EXPECT_EQ(plat::decodeText("\x80\x9F\xE4", Encoding::kWindows1252),
              "\xE2\x82\xAC\xC5\xB8\xC3\xA4");
    // This Chinese character has no place in Mac Roman, while the lone FF on the next line is not
    // valid UTF-8; both give no result.
    EXPECT_EQ(plat::encodeText("\xE4\xB8\xAD", Encoding::kMacRoman), std::nullopt);
    EXPECT_EQ(plat::encodeText("\xFF", Encoding::kMacRoman), std::nullopt);
    // The length is explicit because the last byte is zero and would end a C string early. D83D
    // DE00 is a surrogate pair for U+1F600.
    EXPECT_EQ(plat::decodeText(std::string("\xD8\x3D\xDE\x00", 4), Encoding::kUtf16BE),
              "\xF0\x9F\x98\x80");
    EXPECT_EQ(qv::stringWithData(std::string_view("\xC3\xA4")), "\xC3\xA4");
    // 8A alone is not valid UTF-8, so it is read as Mac Roman.
    EXPECT_EQ(qv::stringWithData(std::string_view("\x8A")), "\xC3\xA4");
}

} // namespace
