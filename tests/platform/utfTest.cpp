/*
 * Checks the conversion between UTF-8 and UTF-16 and the UTF-8 validity check. Well-formed text
 * must survive both directions, while malformed text is converted with U+FFFD in place of the
 * broken part and is reported as invalid. The last test repeats its sequences at shifting
 * positions to cover the block-wise scan.
 */
#include "platform/core/utf.h"

#include <gtest/gtest.h>

namespace {

// Both strings hold the same text, so one row checks both directions.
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
    // C0 AF would decode to 2F, a slash, and ED A0 80 to the surrogate D800; both forms are
    // forbidden in UTF-8.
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
        // Only the first unit is checked, so the number of replacement characters for one broken
        // sequence stays open.
        ASSERT_FALSE(decoded.empty());
        EXPECT_EQ(decoded[0], u'\uFFFD');
    }
    EXPECT_EQ(plat::toUtf8(u"\xD800"), "\xEF\xBF\xBD");
}

// The check skips ASCII 16 bytes at a time: every sequence is checked again behind 0 to 40
// ASCII bytes, so that it starts, ends and is cut at every offset of a block.
TEST(Utf, ValidityIsTheSameAtEveryBlockOffset) {
    // Several rows sit right at a limit: F4 8F BF BF is U+10FFFF and F4 90 80 80 is U+110000. The
    // overlong rows encode 7F, 7FF and FFFF, the highest values that fit one byte less.
    const struct {
        const char* label;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"two-byte umlaut", "\xC3\xA4", true},
        {"three-byte euro", "\xE2\x82\xAC", true},
        {"four-byte emoji", "\xF0\x9F\x98\x80", true},
        {"the replacement character itself", "\xEF\xBF\xBD", true},
        {"highest scalar value", "\xF4\x8F\xBF\xBF", true},
        {"lone continuation", "\x80", false},
        {"umlaut cut by the end", "\xC3", false},
        {"euro cut by the end", "\xE2\x82", false},
        {"overlong two-byte", "\xC1\xBF", false},
        {"overlong three-byte", "\xE0\x9F\xBF", false},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false},
        {"lead byte F5", "\xF5\x80\x80\x80", false},
        {"ASCII where a continuation belongs",
         "\xE2\x82"
         "A",
         false},
        {"Latin-1 umlaut", "\xE4", false},
    };
    for (const auto& c : cases) {
        // 40 is two blocks of 16 and half of a third, so each offset within a block occurs at
        // least twice.
        for (std::size_t run = 0; run <= 40; ++run) {
            SCOPED_TRACE(std::string(c.label) + ", after " + std::to_string(run) + " bytes");
            const std::string ascii(run, 'a');
            EXPECT_EQ(plat::isValidUtf8(ascii + c.bytes), c.valid);
            // The text behind the sequence checks that scanning resumes correctly after it, and
            // that an early error is not lost when valid text follows.
            EXPECT_EQ(plat::isValidUtf8(ascii + c.bytes + ascii + "\xC3\xB6"), c.valid);
        }
    }
}

} // namespace
