#include "platform/core/utf.h"

#include <gtest/gtest.h>

namespace {

struct UtfCase {
    const char* label;
    std::string utf8;
    std::u16string utf16;
};

TEST(Utf, RoundTripsAcrossPlanes) {
    const UtfCase cases[] = {
        {"ascii", "abc", u"abc"},
        {"umlaut",
         "A\xC3\xA4"
         "B",
         u"A\u00E4B"},
        {"emoji takes two units", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"empty", "", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(plat::toUtf16(c.utf8), c.utf16);
        EXPECT_EQ(plat::toUtf8(c.utf16), c.utf8);
        EXPECT_TRUE(plat::isValidUtf8(c.utf8));
    }
}

TEST(Utf, MalformedInputBecomesReplacementCharacter) {
    const struct {
        const char* label;
        std::string bytes;
    } cases[] = {
        {"lone continuation", "\x80"},    {"truncated sequence", "\xE4\xB8"},
        {"overlong slash", "\xC0\xAF"},   {"encoded surrogate", "\xED\xA0\x80"},
        {"lone Latin-1 e-acute", "\xE9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_FALSE(plat::isValidUtf8(c.bytes));
        const auto decoded = plat::toUtf16(c.bytes);
        ASSERT_FALSE(decoded.empty());
        EXPECT_EQ(decoded[0], u'\uFFFD');
    }
    EXPECT_EQ(plat::toUtf8(u"\xD800"), "\xEF\xBF\xBD");
}

} // namespace
