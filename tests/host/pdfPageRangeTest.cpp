/*
 * Pins down the written form of a page range and the page indexes it turns into. Tables of good
 * and bad text go through parsePageRange first, then the limits are tightened, and last
 * pagesForPageRange is called with a mode beside the text. Text counts pages from 1 while the
 * result counts from 0, so "2" of 3 pages gives index 1.
 */
#include "host/pdfPageRange.h"

#include <gtest/gtest.h>

namespace {

using namespace host;

TEST(PageRange, ParsesListsAndRangesInOrderWithRepeats) {
    struct Row {
        const char* text;
        int32_t pageCount;
        std::vector<int32_t> pages;
    };
    // Blanks and tabs may stand around numbers, commas and dashes, and leading zeros carry no
    // meaning: "007" is page 7, hence index 6.
    const Row rows[] = {
        {"1", 1, {0}},
        {"2", 3, {1}},
        {"1,2,1,2,1,2", 2, {0, 1, 0, 1, 0, 1}},
        {"1-3", 3, {0, 1, 2}},
        {"3-3", 3, {2}},
        {"2-3,1", 3, {1, 2, 0}},
        {"1-2,1-2", 2, {0, 1, 0, 1}},
        {" 1 , 2 - 3 ,\t1 ", 3, {0, 1, 2, 0}},
        {"007", 7, {6}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::vector<int32_t> pages;
        std::string message;
        EXPECT_EQ(parsePageRange(row.text, row.pageCount, pages, message), kSuccess) << message;
        EXPECT_EQ(pages, row.pages);
    }
}

TEST(PageRange, RefusesMalformedAndOutOfRangeText) {
    struct Row {
        const char* text;
        ErrorCode code;
        const char* message;
    };
    // The message is a fragment to be found in the full one. Characters count from 1, so the stray
    // 2 in "1 2" is character 3. "-2" is a range without a start, not a negative number, and the
    // twenty nines overflow even 64 bits, so their message cannot repeat the number.
    const Row rows[] = {
        {"", kBadFileFormat, "a page number is missing"},
        {"   ", kBadFileFormat, "a page number is missing"},
        {"1,", kBadFileFormat, "a page number is missing"},
        {",1", kBadFileFormat, "a page number is missing"},
        {"1,,2", kBadFileFormat, "a page number is missing"},
        {"1-", kBadFileFormat, "last page is missing"},
        {"-2", kBadFileFormat, "a page number is missing"},
        {"3-1", kBadFileFormat, "runs backwards"},
        {"3-2", kBadFileFormat, "runs backwards"},
        {"1 2", kBadFileFormat, "unexpected text at character 3"},
        {"1;2", kBadFileFormat, "unexpected text"},
        {"1-2-3", kBadFileFormat, "unexpected text"},
        {"a", kBadFileFormat, "a page number is missing"},
        {"+1", kBadFileFormat, "a page number is missing"},
        {"1.5", kBadFileFormat, "unexpected text"},
        {"0", kOutOfRange, "page 0 is outside the document's 3 pages"},
        {"4", kOutOfRange, "page 4 is outside"},
        {"2-4", kOutOfRange, "page 4 is outside"},
        {"99999999999999999999", kOutOfRange, "page number is outside"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Starting with a marker value exposes a parser that clears or half fills the vector
        // before failing, as "2-4" could after its valid pages 2 and 3.
        std::vector<int32_t> pages{42};
        std::string message;
        EXPECT_EQ(parsePageRange(row.text, 3, pages, message), row.code);
        EXPECT_NE(message.find(row.message), std::string::npos) << message;
        EXPECT_EQ(pages, std::vector<int32_t>{42}); // untouched on error
    }
}

TEST(PageRange, LimitsTheNumberOfPages) {
    PageRangeLimits limits;
    limits.maxPages = 4;
    std::vector<int32_t> pages;
    std::string message;
    EXPECT_EQ(parsePageRange("1-2,1-2", 2, pages, message, limits), kSuccess);
    EXPECT_EQ(parsePageRange("1-2,1-2,1", 2, pages, message, limits), kOutOfRange);
    EXPECT_NE(message.find("more than 4 pages"), std::string::npos);
    // The text holds three pages, within the limit of 4, so its five bytes against 3 are what gets
    // it refused.
    limits.maxTextBytes = 3;
    EXPECT_EQ(parsePageRange("1,2,1", 2, pages, message, limits), kOutOfRange);
}

TEST(PageRange, ModeZeroTakesAllPages) {
    std::vector<int32_t> pages;
    std::string message;
    EXPECT_EQ(pagesForPageRange({0, "junk"}, 3, pages, message), kSuccess);
    EXPECT_EQ(pages, (std::vector<int32_t>{0, 1, 2}));
    EXPECT_EQ(pagesForPageRange({1, "2,2"}, 3, pages, message), kSuccess);
    EXPECT_EQ(pages, (std::vector<int32_t>{1, 1}));
    EXPECT_EQ(pagesForPageRange({1, "4"}, 3, pages, message), kOutOfRange);
    EXPECT_EQ(pagesForPageRange({2, "1"}, 3, pages, message), kBadFileFormat);
}

} // namespace
