#include "datasource/delimitedText.h"

#include "datasource/DataSourceError.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::vector<std::string>>;

struct TokenCase {
    const char* label;
    std::string text;
    char separator;
    Lines lines;
};

TEST(DelimitedText, TokenizerFollowsTheQuotingRules) {
    const TokenCase cases[] = {
        {"quoted separator", "a,\"b,c\",d", ',', {{"a", "b,c", "d"}}},
        {"doubled quotes in a quoted cell",
         "\"He said \"\"hi\"\"\",x",
         ',',
         {{"He said \"hi\"", "x"}}},
        {"empty middle cell", "a,,b", ',', {{"a", "", "b"}}},
        {"separator at line end", "a,", ',', {{"a", ""}}},
        {"separator at line start", ",a", ',', {{"", "a"}}},
        {"unquoted doubled quote", "a\"\"b", ',', {{"a\"b"}}},
        {"quoted line break stays a CR", "\"one\ntwo\",x", ',', {{"one\rtwo", "x"}}},
        {"doubled quote before a separator closes the cell",
         "\"a\"\",b\",c",
         ',',
         {{"a\"", "b\"", "c"}}},
        {"lone quote before a separator at the start", "\",a", ',', {{"\"", "a"}}},
        {"lone quote before a separator later", "a,\",b", ',', {{"a", "\"", "b"}}},
        {"lone quote before the line end", "a,\"\nb", ',', {{"a", "\""}, {"b"}}},
        {"quote inside a quoted cell stays", "\"a\"b\",c", ',', {{"a\"b", "c"}}},
        {"quote without a closing pair reads unquoted", "\"ab,c", ',', {{"\"ab", "c"}}},
        {"quoted cell then separator at the end", "\"x\",\n", ',', {{"x", ""}}},
        {"empty quoted cell", "\"\",a", ',', {{"", "a"}}},
        {"empty line in between", "a\n\nb", ',', {{"a"}, {""}, {"b"}}},
        {"final empty line", "a\n\n", ',', {{"a"}, {""}}},
        {"no final line end", "a;b\nc;d", ';', {{"a", "b"}, {"c", "d"}}},
        {"mixed line ends", "a\r\nb\nc\rd", ',', {{"a"}, {"b"}, {"c"}, {"d"}}},
        {"runs of line ends", "\na\n\r\n\nb\r\n\r\n", ',', {{""}, {"a"}, {""}, {""}, {"b"}, {""}}},
        {"CR LF inside quotes becomes CR", "\"a\r\nb\"\r\nc", ',', {{"a\rb"}, {"c"}}},
        {"tab separated", "a\t\"b\tc\"\n", '\t', {{"a", "b\tc"}}},
        {"umlauts", "\xC3\xA4,\"\xC3\xB6\"", ',', {{"\xC3\xA4", "\xC3\xB6"}}},
        {"bytes that are not UTF-8 give an empty cell", "a,\xFF\xFE,b", ',', {{"a", "", "b"}}},
        {"empty text", "", ',', {{""}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(qv::tokenizeDelimitedText(c.text, c.separator), c.lines);
    }
}

TEST(DelimitedText, SeparatorDetection) {
    struct Case {
        const char* label;
        std::string text;
        char16_t expected;
    };
    const Case cases[] = {
        {"semicolon before comma on line 1", "a;b,c\n1;2,3", ';'},
        {"comma before semicolon", "a,b;c", ','},
        {"LF file: a later line decides", "name\nx;y\n", ';'},
        {"CRLF file of the same shape: TAB", "name\r\nx;y\r\n", '\t'},
        {"CR file: TAB", "name\rx;y\r", '\t'},
        {"at sign", "a@b", '@'},
        {"tab", "a\tb,c", '\t'},
        {"a unit below 9 stops the search", "a\x01;b", '\t'},
        {"nothing at all", "abc", '\t'},
        {"umlauts do not stop it", "\xC3\xA4\xC3\xB6;x", ';'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(qv::detectSeparator(c.text, 0), c.expected);
    }
    EXPECT_EQ(qv::detectSeparator("a;b", u'|'), u'|');
}

TEST(DelimitedText, HeaderNamesAreCleaned) {
    EXPECT_EQ(qv::cleanHeaderName("  Name  "), "Name");
    EXPECT_EQ(qv::cleanHeaderName("   "), "");
    EXPECT_EQ(qv::cleanHeaderName(" a\rb\n "), "ab");
    EXPECT_EQ(qv::cleanHeaderName("\tName"), "\tName"); // only U+0020 is trimmed
}

TEST(DelimitedText, TooManyCellsOnALineIsAnError) {
    qv::TabDataLimits limits;
    limits.maxCellsPerLine = 3;
    EXPECT_NO_THROW(qv::tokenizeDelimitedText("a,b,c", ',', limits));
    EXPECT_THROW(qv::tokenizeDelimitedText("a,b,c,d", ',', limits), qv::DataSourceError);
}

// Many opening quotes without any closing pair: a search that ran to the end for each of them
// would make this input take minutes instead of milliseconds.
TEST(DelimitedText, QuotesWithoutClosingPairsStayLinear) {
    std::string text;
    for (int i = 0; i < 200000; ++i) {
        text += "\"x\"y,";
    }
    const auto lines = qv::tokenizeDelimitedText(text, ',');
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), 200001u);
    EXPECT_EQ(lines[0][0], "\"x\"y");
}

} // namespace
