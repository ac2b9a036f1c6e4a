#include "pdf/detail/textEncodings.h"

#include <gtest/gtest.h>

namespace {

using namespace qv::detail;

TEST(TextEncodings, MacRomanRoundTripsEveryByte) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        const std::string byte(1, static_cast<char>(b));
        EXPECT_EQ(utf8ToMacRoman(macRomanToUtf8(byte)), byte);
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
    EXPECT_EQ(windows1252ToUtf8("\x80\x9F\xE4"), "\xE2\x82\xAC\xC5\xB8\xC3\xA4");
    EXPECT_EQ(utf8ToMacRoman("\xE4\xB8\xAD"), std::nullopt);
    EXPECT_EQ(utf8ToMacRoman("\xFF"), std::nullopt);
    EXPECT_EQ(utf16BEToUtf8(std::string("\xD8\x3D\xDE\x00\x41", 5)), "\xF0\x9F\x98\x80");
    EXPECT_EQ(textWithBytes("\xC3\xA4"), "\xC3\xA4");
    EXPECT_EQ(textWithBytes("\x8A"), "\xC3\xA4");
}

} // namespace
