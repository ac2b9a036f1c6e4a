/*
 * Checks the reader for delimited text: splitting into lines and cells, reading the same text in
 * pieces, guessing the separator and cleaning header names. Tables of small inputs fix the quoting
 * and line-end rules, and further tests repeat such inputs at shifted offsets or cut into chunks,
 * where the result must not change. The last tests cover the limit on cells per line and the
 * running time on many unmatched quotes.
 */
#include "datasource/delimitedText.h"

#include "datasource/DataSourceError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

using Lines = std::vector<std::vector<std::string>>;

// One input with its separator and the lines expected from it; the rule test and the block-offset
// test share this form.
struct TokenCase {
    const char* label;
    std::string text;
    char separator;
    Lines lines;
};

TEST(DelimitedText, TokenizerFollowsTheQuotingRules) {
    // CR, LF and CR LF each end one line, and a line end at the very end opens no further line:
    // "a\n\n" gives "a" and one empty line. Empty text still gives one line with one empty cell. A
    // quote closes a cell when a separator or line end follows, so in "a"",b",c the second of the
    // doubled quotes closes it and a" remains. Without such a closing quote the opening one is
    // kept as text and separators split again.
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

// The scans look at 16 bytes at a time: every case is read again behind 0 to 40 bytes of a
// plain first cell, so that each quote, separator and line end lands at every offset of a
// block, also as its first or last byte and as the last byte of the text.
TEST(DelimitedText, TokenizerIsTheSameAtEveryBlockOffset) {
    // The first cell of each case is empty or unquoted, because the run is put in front of it. A
    // case starting with a quoted cell would change its meaning, as its quote would no longer
    // stand at the start of the cell.
    const TokenCase cases[] = {
        {"separator after the run", ",b", ',', {{"", "b"}}},
        {"CR LF after the run", "\r\nb", ',', {{""}, {"b"}}},
        {"LF after the run", "\nb\n", ',', {{""}, {"b"}}},
        {"CR alone after the run", "\rb", ',', {{""}, {"b"}}},
        {"CR LF then an empty line", "\r\n\r\nb", ',', {{""}, {""}, {"b"}}},
        {"quoted cell with separators and a doubled quote",
         ",\"x,y\"\"z\",w\r\n",
         ',',
         {{"", "x,y\"z", "w"}}},
        {"quoted CR LF becomes CR", ",\"one\r\ntwo\"\r\nb", ',', {{"", "one\rtwo"}, {"b"}}},
        {"quoted LF becomes CR", ",\"one\ntwo\nthree\",b", ',', {{"", "one\rtwo\rthree", "b"}}},
        {"long quoted cell",
         ";\"abcdefghijklmnopqrstuvwxyz0123456789;\"\"abcdefghijklmnopqrstuvwxyz\";b",
         ';',
         {{"", "abcdefghijklmnopqrstuvwxyz0123456789;\"abcdefghijklmnopqrstuvwxyz", "b"}}},
        {"quote inside an unquoted cell", "\"\"q\"\",b", ',', {{"\"q\"", "b"}}},
        {"text ends inside a quoted cell",
         ",\"open, never closed",
         ',',
         {{"", "\"open", " never closed"}}},
        {"text ends with the closing quote",
         ",\"closed, at the end\"",
         ',',
         {{"", "closed, at the end"}}},
        {"text ends with a separator", ",b,", ',', {{"", "b", ""}}},
        {"umlauts around the stops",
         "\xC3\xA4,\xC3\xB6\r\n\xC3\xBC",
         ',',
         {{"\xC3\xA4", "\xC3\xB6"}, {"\xC3\xBC"}}},
        {"tab separated", "\t\"a\tb\"\tc\n", '\t', {{"", "a\tb", "c"}}},
    };
    for (const auto& c : cases) {
        // Runs up to 40 shift the text through more than two blocks of 16 bytes; run 0 reads the
        // case as it stands.
        for (std::size_t run = 0; run <= 40; ++run) {
            SCOPED_TRACE(std::string(c.label) + ", after " + std::to_string(run) + " bytes");
            const std::string lead(run, 'k');
            Lines expected = c.lines;
            // The run merges into the first cell and changes nothing else: with run 2, ",b"
            // becomes "kk,b" and gives "kk" and "b".
            expected[0][0] = lead + expected[0][0];
            EXPECT_EQ(qv::tokenizeDelimitedText(lead + c.text, c.separator), expected);
        }
    }
}

// Text that arrives in pieces gives the lines the whole text gives, wherever the pieces end:
// inside a quoted cell, between CR and LF, between a quote and what follows it.
TEST(DelimitedText, PiecesGiveTheLinesOfTheWholeText) {
    const std::string texts[] = {
        "a,\"b,c\",d\r\ne,f",
        "\"He said \"\"hi\"\"\",x\n\"one\r\ntwo\",y\r\n",
        "\"a\"\",b\",c\r\r\n\n\",a\n\"\"q\"\",b,",
        "x,\"open, never closed\r\nmore,lines\n",
        "x,\"closed at the end\"",
        "\xC3\xA4\xC3\xB6,\"\xE2\x82\xAC\n\xF0\x9F\x98\x80\"\r\n",
        "",
        "\r\n",
        "a,b,",
    };
    for (const std::string& text : texts) {
        // The whole text serves as the reference, so this test proves agreement between the two
        // ways of reading; the rules themselves are checked above.
        const Lines whole = qv::tokenizeDelimitedText(text, ',');
        for (std::size_t piece = 1; piece <= 8; ++piece) {
            SCOPED_TRACE("\"" + text + "\" in pieces of " + std::to_string(piece));
            std::size_t given = 0;
            Lines lines;
            qv::tokenizeDelimitedPieces(
                [&](std::string& bytes, std::size_t) {
                    // Hands out at most piece bytes and returns true while more are left. "a,b,"
                    // in pieces of 3 comes as 3 bytes with true, then 1 byte with false, so the
                    // final bytes arrive together with the end signal. Empty text gives no bytes
                    // and false at once.
                    const std::size_t n = std::min(piece, text.size() - given);
                    bytes.append(text, given, n);
                    given += n;
                    return given < text.size();
                },
                ',', {},
                [&lines](std::span<const std::string_view> cells) {
                    // The cells arrive as views, so their text is copied into strings during the
                    // call and nothing depends on the views afterwards.
                    lines.emplace_back(cells.begin(), cells.end());
                });
            EXPECT_EQ(lines, whole);
        }
    }
    // CR already ends lines and cannot separate cells as well; it is refused even though the
    // source delivers no text.
    EXPECT_THROW(qv::tokenizeDelimitedPieces([](std::string&, std::size_t) { return false; }, '\r',
                                             {}, [](std::span<const std::string_view>) {}),
                 std::invalid_argument);
}

// Text that is not UTF-8 is checked cell by cell; a bad byte far behind a long ASCII run, or a
// letter cut off by the end of its cell, still empties only its own cell.
TEST(DelimitedText, CellsThatAreNotUtf8AreEmptyWhereverTheyStand) {
    for (std::size_t run = 0; run <= 40; ++run) {
        SCOPED_TRACE("after " + std::to_string(run) + " bytes");
        const std::string ascii(run, 'a');
        // The byte FF occurs nowhere in UTF-8, so the first cell is emptied while the valid letter
        // at the end of the second survives.
        EXPECT_EQ(qv::tokenizeDelimitedText(ascii + "\xFF," + ascii + "\xC3\xA4", ','),
                  (Lines{{"", ascii + "\xC3\xA4"}}));
        // C3 and A4 together form one letter, but the comma parts them and each half is invalid in
        // its own cell. A check that ignored cell borders could not tell this.
        EXPECT_EQ(qv::tokenizeDelimitedText(ascii + "\xC3," + "\xA4" + ascii, ','),
                  (Lines{{"", ""}}));
        // The first cell ends in a valid three-byte character. ED A0 80 would encode a surrogate,
        // which UTF-8 does not allow, so the second cell is emptied.
        EXPECT_EQ(qv::tokenizeDelimitedText(ascii + "\xE2\x82\xAC;" + ascii + "\xED\xA0\x80", ';'),
                  (Lines{{ascii + "\xE2\x82\xAC", ""}}));
    }
}

TEST(DelimitedText, SeparatorDetection) {
    struct Case {
        const char* label;
        std::string text;
        char16_t expected;
    };
    // The separator found first wins, whichever kind it is. The search goes past a line end in an
    // LF file but not in a CR or CR LF file. TAB is also the answer when the search finds nothing,
    // as for "abc", or stops early, as at the byte 1 before the semicolon.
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
        // Zero asks for detection; another value, as in the check below the loop, is returned as
        // it is even if the text suggests a different separator.
        EXPECT_EQ(qv::detectSeparator(c.text, 0), c.expected);
    }
    EXPECT_EQ(qv::detectSeparator("a;b", u'|'), u'|');
}

// Outer spaces and all line breaks go, so " a\rb\n " becomes "ab". Headers read from a spreadsheet
// differ: there the line breaks go but the blanks stay.
TEST(DelimitedText, HeaderNamesAreCleaned) {
    EXPECT_EQ(qv::cleanHeaderName("  Name  "), "Name");
    EXPECT_EQ(qv::cleanHeaderName("   "), "");
    EXPECT_EQ(qv::cleanHeaderName(" a\rb\n "), "ab");
    EXPECT_EQ(qv::cleanHeaderName("\tName"), "\tName"); // only U+0020 is trimmed
}

TEST(DelimitedText, TooManyCellsOnALineIsAnError) {
    qv::TabDataLimits limits;
    // The limit is inclusive and counts cells on one line: three pass and the fourth throws.
    limits.maxCellsPerLine = 3;
    EXPECT_NO_THROW(qv::tokenizeDelimitedText("a,b,c", ',', limits));
    EXPECT_THROW(qv::tokenizeDelimitedText("a,b,c,d", ',', limits), qv::DataSourceError);
}

// Many opening quotes without any closing pair: a search that ran to the end for each of them
// would make this input take minutes instead of milliseconds.
TEST(DelimitedText, QuotesWithoutClosingPairsStayLinear) {
    std::string text;
    for (int i = 0; i < 200000; ++i) {
        // The second quote is followed by y, not by a separator or line end, so it closes nothing
        // and the cell keeps both quotes.
        text += "\"x\"y,";
    }
    const auto lines = qv::tokenizeDelimitedText(text, ',');
    ASSERT_EQ(lines.size(), 1u);
    // The text ends with a separator, which adds one empty cell to the 200,000 written.
    EXPECT_EQ(lines[0].size(), 200001u);
    EXPECT_EQ(lines[0][0], "\"x\"y");
}

} // namespace
