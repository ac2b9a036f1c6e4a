/*
 * Writes small xlsx files, opens them in a Workspace and checks what scripts can read from them.
 * The fixture installs a WorkbookApplication into the workspace; open() writes and opens a book,
 * ask() runs a script through a ScriptHost on the same workspace, and text() and rowsOf() turn the
 * answer into plain strings. A book must be opened before a script can use it, and other limits
 * are installed before the books they apply to are opened.
 */
#include "platform/script/WorkbookApplication.h"

#include "platform/core/Workspace.h"
#include "platform/script/ScriptHost.h"
#include "support/TestEnvironment.h"
#include "support/WorkbookBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A cell that is not text becomes a marker string, so a wrong type shows up as a failed comparison
// and not as a null dereference.
Rows rowsOf(const plat::Value& value) {
    Rows rows;
    for (const plat::Value& row : value.items()) {
        std::vector<std::string> cells;
        for (const plat::Value& cell : row.items()) {
            cells.push_back(cell.asString() != nullptr ? *cell.asString() : "<not text>");
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

// The text goes into the XML as it is, so it must not contain characters that need escaping.
std::string inlineCell(const std::string& ref, const std::string& text) {
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// The style is the zero-based position of an xf entry in cellXfs, not a number format id: style 1
// picks the second entry.
std::string numberCell(const std::string& ref, const std::string& value, int style = 0) {
    return "<c r=\"" + ref + "\" s=\"" + std::to_string(style) + "\"><v>" + value + "</v></c>";
}

class WorkbookApplicationTest : public ::testing::Test {
protected:
    // LC_ALL overrides the other locale variables, so the locale settings of the machine do not
    // reach the expected dates and numbers.
    void SetUp() override {
        ::setenv("LC_ALL", "C", 1);
        app_ = plat::WorkbookApplication::install(workspace_);
        dir_ = qvtest::makeTempDir("wb");
    }
    void TearDown() override { ::unsetenv("LC_ALL"); }

    // Returns the file name, which is also the name scripts use for the open workbook. A refused
    // file marks the test as failed but does not stop it.
    std::string open(const qvtest::WorkbookBuilder& book, const std::string& name = "b.xlsx") {
        book.write(dir_ / name);
        EXPECT_TRUE(workspace_.openFile((dir_ / name).string(), "Workbooks", false));
        return name;
    }

    // Both arguments are pasted into the script source unescaped, so the tail must already be
    // valid script text with its own quotes.
    plat::ScriptResult ask(const std::string& tail, const std::string& book = "b.xlsx") {
        const plat::ScriptHost host(workspace_);
        return host.run("tell application id \"com.tessivar.workbooks\" to tell workbook \"" +
                        book + "\" to " + tail);
    }

    Rows text(const std::string& sheet, const std::string& range) {
        const auto result =
            ask("tell sheet \"" + sheet + "\" to get displayed text of range \"" + range + "\"");
        EXPECT_TRUE(result.ok()) << result.error.value_or("");
        return rowsOf(result.value);
    }

    plat::Workspace workspace_;
    std::shared_ptr<plat::WorkbookApplication> app_;
    std::filesystem::path dir_;
};

TEST_F(WorkbookApplicationTest, CellsAsTheyAreShown) {
    qvtest::WorkbookBuilder book;
    // Cells of type "s" hold a zero-based index into this list, so the 2 in A2 stands for "Ann".
    book.sharedStrings({"Name", "Amount", "Ann"})
        .styles("<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"#,##0.00\"/></numFmts>",
                "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/>"
                "<xf numFmtId=\"12\"/><xf numFmtId=\"999\"/></cellXfs>")
        .sheet("Data",
               "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
               "<c r=\"C1\" t=\"inlineStr\"><is><t>Formula</t></is></c>"
               "<c r=\"D1\" t=\"inlineStr\"><is><t>More</t></is></c></row>"
               "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>2</v></c>" +
                   numberCell("B2", "1234.5", 1) +
                   "<c r=\"C2\" t=\"str\"><f>A2&amp;\"!\"</f><v>Ann!</v></c>"
                   "<c r=\"D2\" t=\"b\"><v>1</v></c></row>"
                   "<row r=\"3\">" +
                   numberCell("A3", "44197", 2) + numberCell("B3", "0.5", 3) +
                   "<c r=\"C3\"><f>1+1</f><v>2</v></c>" +
                   numberCell("D3", "0.30000000000000004", 4) + "</row>");
    open(book);
    // Formula cells show their stored values. In row 3, 44197 under the built-in date format 14 is
    // 1/1/2021. D3 uses format id 999, which the numFmts list does not define, and its
    // 0.30000000000000004 is shown as 0.3.
    EXPECT_EQ(text("Data", "A1:D3"), (Rows{{"Name", "Amount", "Formula", "More"},
                                           {"Ann", "1,234.50", "Ann!", "TRUE"},
                                           {"1/1/2021", "0.5", "2", "0.3"}}));
}

TEST_F(WorkbookApplicationTest, SharedStringsWithoutPhoneticText) {
    qvtest::WorkbookBuilder book;
    // The rPh element holds a pronunciation hint. Only the texts of the two r runs are joined,
    // "To" and "kyo", and "TOU" must not appear.
    book.member("xl/sharedStrings.xml",
                "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                "<si><r><t>To</t></r><r><t>kyo</t></r><rPh sb=\"0\" eb=\"1\"><t>TOU</t></rPh></si>"
                "</sst>")
        .sheet("S", "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>");
    open(book);
    EXPECT_EQ(text("S", "A1:A1"), (Rows{{"Tokyo"}}));
}

TEST_F(WorkbookApplicationTest, RowsEndAtTheLastValue) {
    qvtest::WorkbookBuilder book;
    // Row 3 is absent, and A7 has a style but no value, so it must not count as the end of the
    // data.
    book.sheet("S", "<row r=\"1\">" + inlineCell("A1", "h") + inlineCell("B1", "i") +
                        "</row><row r=\"2\">" + numberCell("A2", "1") + "</row><row r=\"4\">" +
                        numberCell("B4", "2") + "</row><row r=\"7\"><c r=\"A7\" s=\"0\"/></row>");
    open(book);
    // The last value is in row 4, so a range down to row 120 still gives four rows. Gaps are
    // filled with empty strings to the width of the range, also in the absent row 3.
    const Rows expected{{"h", "i"}, {"1", ""}, {"", ""}, {"", "2"}};
    EXPECT_EQ(text("S", "A1:B120"), expected);
    // A range without an end cell runs to the end of the used cells, here the same four rows.
    EXPECT_EQ(text("S", "A1:"), expected);
    EXPECT_EQ(text("S", "A1:@0"), Rows{});
}

TEST_F(WorkbookApplicationTest, FarCellsDoNotWidenAReadRange) {
    std::string data;
    for (int r = 1; r <= 3; ++r) {
        data += "<row r=\"" + std::to_string(r) + "\">";
        for (const char* col : {"A", "B", "C"}) {
            data += inlineCell(col + std::to_string(r), col + std::to_string(r));
        }
        data += "</row>";
    }
    // XFD1048576 is the last cell of the xlsx grid, 16384 columns by 1048576 rows, so the used
    // range spans over 17 billion cells.
    data += "<row r=\"1048576\">" + numberCell("XFD1048576", "1") + "</row>";
    qvtest::WorkbookBuilder book;
    book.sheet("S", data);
    open(book);
    EXPECT_EQ(text("S", "A1:C1048576").size(), 3u);
    // The used range itself is too large to answer: an error, not a crash.
    const auto whole = ask("tell sheet \"S\" to get displayed text of range \"A1:\"");
    ASSERT_FALSE(whole.ok());
    EXPECT_NE(whole.error->find("more than"), std::string::npos);
}

TEST_F(WorkbookApplicationTest, SheetNamesAndMissingThings) {
    qvtest::WorkbookBuilder book;
    // The second name contains a quote and a backslash and must come back from the script
    // unchanged.
    book.sheet("First", "").sheet("a\"b\\c", "");
    open(book);
    const auto names = ask("get sheet names");
    ASSERT_TRUE(names.ok());
    ASSERT_EQ(names.value.size(), 2u);
    // Kept in a local so that the pointer from asString() is read from a value that lives to the
    // end of the test.
    const plat::Value second = names.value.at(1);
    ASSERT_NE(second.asString(), nullptr);
    EXPECT_EQ(*second.asString(), "a\"b\\c");

    const struct {
        const char* label;
        std::string tail;
        std::string book;
    } failures[] = {
        {"no such sheet", "tell sheet \"Nope\" to get picture cells", "b.xlsx"},
        {"workbook not open", "get sheet names", "other.xlsx"},
        {"bad range", "get displayed text of range \"1A:B\"", "b.xlsx"},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.label);
        EXPECT_FALSE(ask(f.tail, f.book).ok());
    }
    // Not a workbook at all: the application does not open it.
    qvtest::writeFile(dir_ / "plain.xlsx", "not a zip");
    EXPECT_FALSE(workspace_.openFile((dir_ / "plain.xlsx").string(), "Workbooks", false));
}

TEST_F(WorkbookApplicationTest, PictureCells) {
    qvtest::WorkbookBuilder book;
    // The two numbers before the image name are a zero-based column and row: 1, 1 is B2, under
    // "Photo" in sheet row 2. The last picture call places image1.png a second time, in B7.
    book.sheet("S", "<row r=\"1\">" + inlineCell("A1", "Name") + inlineCell("B1", "Photo") +
                        inlineCell("C1", "Logo") + "</row>")
        .picture(1, 1, 1, "image1.png")
        .picture(1, 2, 4, "image3.jpeg")
        .picture(1, 1, 6, "image1.png")
        .member("xl/media/image1.png", qvtest::WorkbookBuilder::pngBytes());
    open(book);
    const auto result = ask("tell sheet \"S\" to get picture cells");
    ASSERT_TRUE(result.ok()) << *result.error;
    // The answer has one row for each image number, with the header of the column and the
    // one-based sheet row. Number 2 is not used and leaves an empty row, and the second placement
    // of image1.png does not replace the first.
    EXPECT_EQ(rowsOf(result.value), (Rows{{"Photo", "2"}, {"", ""}, {"Logo", "5"}}));
}

TEST_F(WorkbookApplicationTest, DatesOf1904) {
    qvtest::WorkbookBuilder book;
    // With the 1904 date system, day 0 is 1 January 1904. Style 1 selects date format 14, without
    // which the cell would be a plain number.
    book.date1904()
        .styles("", "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>")
        .sheet("S", "<row r=\"1\">" + numberCell("A1", "0", 1) + "</row>");
    open(book);
    EXPECT_EQ(text("S", "A1:A1"), (Rows{{"1/1/1904"}}));
}

TEST_F(WorkbookApplicationTest, LimitsGiveErrors) {
    plat::WorkbookLimits limits;
    limits.maxMemberBytes = 4096;
    limits.maxSharedStrings = 2;
    // Replaces the application from SetUp before a book is opened, so both books below are read
    // under the small limits.
    app_ = plat::WorkbookApplication::install(workspace_, limits);

    qvtest::WorkbookBuilder bomb;
    bomb.sheet("S", "<row r=\"1\">" + inlineCell("A1", std::string(100000, 'x')) + "</row>");
    // Opening succeeds even for a sheet that is too large; the limit shows only when a script asks
    // for its cells.
    open(bomb);
    const auto big = ask("tell sheet \"S\" to get displayed text of range \"A1:\"");
    ASSERT_FALSE(big.ok());
    EXPECT_NE(big.error->find("more than 4096"), std::string::npos) << *big.error;

    qvtest::WorkbookBuilder strings;
    strings.sharedStrings({"a", "b", "c"}).sheet("S", "");
    open(strings, "s.xlsx");
    // Three shared strings exceed the limit of two, and even a question that needs no cell text
    // then fails.
    EXPECT_FALSE(ask("get sheet names", "s.xlsx").ok());
}

} // namespace
