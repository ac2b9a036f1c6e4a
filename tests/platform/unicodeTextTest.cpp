/*
 * Checks the Unicode text helpers: normal forms, searching with options, two sort orders, trimming
 * and month names. Much of it rests on canonical equivalence, so the same letter appears both as
 * one code point and as a base letter with a combining mark. Of the two orders, the natural one
 * compares digit runs by value, while the case-insensitive one goes by folded code points.
 */
#include "platform/core/unicodeText.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

namespace {

using plat::CompareOptions;

// The same letter as two bytes and as three, so a plain byte comparison finds them different.
const std::string kComposed = "\xC3\xA9";    // é
const std::string kDecomposed = "e\xCC\x81"; // e + U+0301

TEST(UnicodeText, NormalisesBothWays) {
    EXPECT_EQ(plat::toNFC(kDecomposed), kComposed);
    EXPECT_EQ(plat::toNFD(kComposed), kDecomposed);
    EXPECT_EQ(plat::toNFC("plain"), "plain");
    EXPECT_TRUE(plat::canonicallyEqual(kComposed, kDecomposed));
    EXPECT_FALSE(plat::canonicallyEqual(kComposed, "e"));
    // Canonical equality ignores how a letter is composed, not its case.
    EXPECT_FALSE(plat::canonicallyEqual("A", "a"));
}

TEST(UnicodeText, SearchesWithOptions) {
    // Without options a match respects canonical equivalence, and kLiteral turns that off. A match
    // may not end between a letter and its mark, so "cafe" is not found in "cafe" plus U+0301
    // unless diacritics are ignored. An empty search text is never found.
    const struct {
        const char* label;
        std::string text;
        std::string part;
        CompareOptions options;
        bool contains;
    } cases[] = {
        {"plain", "Hello", "ell", CompareOptions::kNone, true},
        {"case differs", "Hello", "ELL", CompareOptions::kNone, false},
        {"case insensitive", "Hello", "ELL", CompareOptions::kCaseInsensitive, true},
        {"sharp s folds to ss",
         "Stra\xC3\x9F"
         "e",
         "STRASSE", CompareOptions::kCaseInsensitive, true},
        {"composed finds decomposed", "caf" + kDecomposed, kComposed, CompareOptions::kNone, true},
        {"literal keeps forms apart", "caf" + kDecomposed, kComposed, CompareOptions::kLiteral,
         false},
        {"base letter does not split its mark", "caf" + kDecomposed, "cafe", CompareOptions::kNone,
         false},
        {"diacritic insensitive", "caf" + kComposed, "cafe", CompareOptions::kDiacriticInsensitive,
         true},
        {"empty part", "abc", "", CompareOptions::kNone, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(plat::textContains(c.text, c.part, c.options), c.contains);
    }
    EXPECT_TRUE(plat::textStartsWith(kDecomposed + "x", kComposed, CompareOptions::kNone));
    EXPECT_FALSE(plat::textStartsWith("xab", "ab", CompareOptions::kNone));
    // An empty prefix does not match either, unlike with std::string.
    EXPECT_FALSE(plat::textStartsWith("ab", "", CompareOptions::kNone));
}

TEST(UnicodeText, NaturalOrderSortsLikeAFileBrowser) {
    std::vector<std::string> names = {"file10", "File2", "file1",    "b",
                                      "a10b",   "a9b",   "\xC3\xA4", "z"};
    // No two names compare equal, so the sorted result is unique although std::sort is not stable.
    std::sort(names.begin(), names.end(), plat::NaturalLess{});
    // "ä" sorts with "a", before the longer "a9b".
    const std::vector<std::string> expected = {"\xC3\xA4", "a9b",   "a10b",   "b",
                                               "file1",    "File2", "file10", "z"};
    EXPECT_EQ(names, expected);
    // Equal under the collator, still a strict order.
    EXPECT_NE(plat::compareNatural("a", "A"), 0);
    EXPECT_EQ(plat::compareNatural("a", "a"), 0);
}

TEST(UnicodeText, CaseInsensitiveOrder) {
    // Case is folded before code points are compared. '[' is 0x5B, which lies before 'a' (0x61)
    // but after 'A' (0x41), so the bracket row fails if letters are folded to upper case. "file10"
    // precedes "file2" because '1' is less than '2' at the fifth character.
    const struct {
        const char* label;
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"case alone is equal", "Proof", "proof", 0},
        {"folding, not the locale",
         "Stra\xC3\x9F"
         "e",
         "STRASSE", 0},
        {"decomposed equals precomposed", "e\xCC\x81", "\xC3\x89", 0},
        {"letters in code point order", "alpha", "Beta", -1},
        {"bracket before letters", "[x]", "a", -1},
        {"digits by code point, not by value", "file10", "file2", -1},
        {"a prefix comes first", "pro", "Proof", -1},
        {"after", "b", "A", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(plat::compareCaseInsensitive(c.a, c.b), c.expected);
        // Swapping the arguments must flip the sign, and the results must be exactly -1, 0 or 1.
        EXPECT_EQ(plat::compareCaseInsensitive(c.b, c.a), -c.expected);
    }
}

TEST(UnicodeText, TrimsWhitespaceAndLineEnds) {
    // The tail is a no-break space (U+00A0) and a line separator (U+2028), so trimming goes beyond
    // ASCII. The space between the letters stays.
    EXPECT_EQ(plat::trimWhitespaceAndNewlines(" \t\r\n a b \xC2\xA0\xE2\x80\xA8"), "a b");
    EXPECT_EQ(plat::trimWhitespaceAndNewlines("   "), "");
    EXPECT_EQ(plat::trimWhitespaceAndNewlines("x"), "x");
}

TEST(UnicodeText, MonthNamesComeFromTheLocale) {
    EXPECT_EQ(plat::standaloneMonthName("en_US", 1), "January");
    EXPECT_EQ(plat::standaloneMonthName("de_DE", 3), "M\xC3\xA4rz");
    // Months count from 1, and a number past 12 gives an empty name.
    EXPECT_EQ(plat::standaloneMonthName("en_US", 13), "");
}

} // namespace
