/*
 * Exercises how MyTabData turns spreadsheet files into keys and records, both through an
 * in-process fake that answers script requests and through real workbook archives placed in a
 * temporary directory. The fixture points the global bundle at a copy of the shipped type list
 * that also names the fake, installs the workbook application, and collects alerts in a driver
 * transcript. Tests then create a file, read it with tabDataWithFile and compare sheet, keys, rows
 * and alerts. Bundle, applications and the fake's answers have to be in place before that call,
 * because the reading happens inside it.
 */
#include "datasource/DataSourceError.h"
#include "datasource/MyTabData.h"
#include "datasource/spreadsheetScripts.h"
#include "datasource/workbookArchive.h"
#include "foundation/strings.h"
#include "platform/core/Bundle.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Workspace.h"
#include "platform/script/InProcessApplication.h"
#include "platform/script/WorkbookApplication.h"
#include "platform/ui/DefaultDriver.h"
#include "platform/ui/ScopedDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/TestEnvironment.h"
#include "support/WorkbookBuilder.h"

namespace {

namespace fs = std::filesystem;
using qv::MyTabData;
using Keys = std::vector<std::string>;
using Lists = std::vector<std::vector<std::string>>;

std::string textOf(const plat::Value& record, const std::string& key) {
    const plat::Value value = record.get(key);
    return value.asString() != nullptr ? *value.asString() : "<none>";
}

// The text goes into the XML unescaped, so callers must pass text free of markup characters such
// as & and <. The reference must be a full cell address such as "B2".
std::string inlineCell(const std::string& ref, const std::string& text) {
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// Empty cells still give a numbered row element; the end-cell test relies on this with row(9, "").
std::string row(int r, const std::string& cells) {
    return "<row r=\"" + std::to_string(r) + "\">" + cells + "</row>";
}

// Answers the rows it was given, records every request, and can stay silent.
class FakeApplication : public plat::InProcessApplication {
public:
    // Accepts any path without looking at the disk, so a read fails only through what answer()
    // returns.
    bool openFile(const std::string& path) override {
        opened.push_back(path);
        return true;
    }
    plat::ScriptResult answer(const plat::ScriptRequest& request) override {
        // Recorded before the silent check, so that failed attempts are counted too; the
        // thirty-tries test depends on this order.
        requests.push_back(request);
        if (silent) {
            return plat::ScriptResult::failure("still opening");
        }
        if (request.query == plat::ScriptRequest::Query::kSheetNames) {
            plat::Value names = plat::Value::array();
            for (const auto& name : sheetNames) {
                names.append(plat::Value(name));
            }
            return {names, std::nullopt};
        }
        plat::Value rows = plat::Value::array();
        // Queries other than sheet names and picture cells are answered from cells, whatever sheet
        // or range they ask for.
        const Lists& from =
            request.query == plat::ScriptRequest::Query::kPictureCells ? pictures : cells;
        for (const auto& cellsOfRow : from) {
            plat::Value r = plat::Value::array();
            for (const auto& cell : cellsOfRow) {
                r.append(plat::Value(cell));
            }
            rows.append(std::move(r));
        }
        return {rows, std::nullopt};
    }
    bool silent = false;
    Keys sheetNames{"One"};
    // Row by row, with the header line first; rows may differ in length.
    Lists cells;
    // Left empty, this answers a picture request with an empty array, so no cell is replaced by a
    // picture.
    Lists pictures;
    std::vector<std::string> opened;
    std::vector<plat::ScriptRequest> requests;
};

// Each "%@" is a slot filled in order: workbook, then sheet, then the end cell of the range. The
// script text itself supplies the quotes around the slots, so a value containing a quote or
// backslash has to be escaped when it is put in.
constexpr const char* kFakeScripts =
    "<sheets>tell application id \"com.example.fake\" to tell workbook \"%@\" to get sheet "
    "names</sheets>"
    "<strings>tell application id \"com.example.fake\" to tell workbook \"%@\" to tell sheet "
    "\"%@\" to get displayed text of range \"A1:%@\"</strings>"
    "<picts>tell application id \"com.example.fake\" to tell workbook \"%@\" to tell sheet "
    "\"%@\" to get picture cells</picts>";

class SpreadsheetTest : public ::testing::Test {
protected:
    // LC_ALL is fixed to "C" because displayed numbers follow the locale: the same amount reads
    // "1,234.50" here and "1.234,50" in German.
    void SetUp() override {
        ::setenv("LC_ALL", "C", 1);
        // Saved before useTypes overwrites the global, so that TearDown can put it back.
        previousBundle_ = qv::gBundle;
        useTypes(qvtest::readFile(fs::path(QV_SOURCE_DIR) / "resources" / "MyTabData.xml"));
        plat::WorkbookApplication::install(plat::Workspace::shared());
        fake_ = std::make_shared<FakeApplication>();
        // The identifier must equal the bundleID in the entries useTypes adds; otherwise the fake
        // would not be found for those files.
        plat::Workspace::shared().registerInProcessApplication("com.example.fake", "Fake", fake_);
        plat::RunLoop::main().resetForTesting();
    }
    void TearDown() override {
        // The bundle pointer is global to the process, so leaving the temporary bundle in it would
        // carry over into later tests. Clearing LC_ALL likewise keeps a locale switched by a test
        // from reaching the next one.
        qv::gBundle = previousBundle_;
        ::unsetenv("LC_ALL");
    }

    // The shipped data-type list, plus "sheet" read by the fake application.
    void useTypes(std::string types) {
        // Adds two entries with the same scripts, "sheet" and "rec", which match the extensions of
        // the files the tests create, such as data.sheet and x%@.rec.
        const std::string extra =
            std::string("<sheet><bundleID>com.example.fake</bundleID>") + kFakeScripts +
            "</sheet><rec><bundleID>com.example.fake</bundleID>" + kFakeScripts + "</rec>";
        // Inserting before the last closing tag keeps the new entries inside the root element and
        // behind those already there. The text must contain "</types>": without it rfind gives
        // npos and insert throws std::out_of_range.
        types.insert(types.rfind("</types>"), extra);
        const fs::path bundle = dir_ / "Test.bundle";
        fs::create_directories(bundle / "Resources");
        qvtest::writeFile(bundle / "Resources" / "MyTabData.xml", types);
        // The bundle is made after its file is written. A test may call this again to replace the
        // list, which overwrites the file and the global pointer.
        qv::gBundle = plat::Bundle::atPath(bundle);
    }

    std::string file(const std::string& name) const { return (dir_ / name).string(); }

    std::vector<plat::Value> records(const MyTabData& table) const { return table.rows().items(); }

    fs::path dir_ = qvtest::makeTempDir("sheet");
    std::shared_ptr<plat::Bundle> previousBundle_;
    std::shared_ptr<FakeApplication> fake_;
    std::shared_ptr<plat::DefaultDriver> driver_ = std::make_shared<plat::DefaultDriver>();
    // Declared after driver_ because members are built in declaration order and this one takes the
    // driver. It is also destroyed first, while the driver still exists.
    plat::ScopedDriver scope_{driver_};
};

TEST_F(SpreadsheetTest, StaffWorkbook) {
    // Works on a copy in the test's own directory, which leaves the shared fixture file alone and
    // ties the pictures folder to this path.
    fs::copy_file(fs::path(QV_FIXTURE_DIR) / "staff.xlsx", dir_ / "staff.xlsx");
    auto table = MyTabData::tabDataWithFile(file("staff.xlsx"), std::string("Staff"));
    EXPECT_TRUE(driver_->transcript().alerts().empty());
    EXPECT_EQ(table->sheets(), (std::optional<Keys>{{"Info", "Staff"}}));
    EXPECT_EQ(table->sheet(), "Staff");
    EXPECT_EQ(table->keys(), (Keys{"Name", "Born", "Amount", "Zip", "Photo"}));
    const auto rows = records(*table);
    // Stops the test here on a wrong count, since the lines below index rows[0].
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(textOf(rows[0], "Name"), "Ann");
    EXPECT_EQ(textOf(rows[0], "Born"), "02.01.1990");
    EXPECT_EQ(textOf(rows[0], "Amount"), "1,234.50");
    EXPECT_EQ(textOf(rows[0], "Zip"), "01234");
    // A picture cell holds the path of the extracted file, not its bytes. The file keeps its place
    // in the archive, xl/media, below the folder chosen for this workbook.
    const std::string photo = textOf(rows[0], "Photo");
    EXPECT_EQ(qvtest::readFile(photo), qvtest::WorkbookBuilder::pngBytes());
    EXPECT_EQ(fs::path(photo).filename(), "image1.png");
    EXPECT_EQ(fs::path(photo).parent_path(),
              fs::path(*qv::picturesFolderFor(file("staff.xlsx"))) / "xl" / "media");

    ::setenv("LC_ALL", "de_DE.UTF-8", 1);
    // Reloading has to format the cells anew, so the changed locale shows up in the same table
    // object.
    table->reloadWithSheet(std::string("Staff"));
    EXPECT_EQ(textOf(records(*table).at(0), "Amount"), "1.234,50");
}

// The sheet reported is the one actually read, "Info", not the one asked for. Its single line is
// used up as the header, which leaves the key "Staff list" and no rows.
TEST_F(SpreadsheetTest, AMissingSheetReadsTheFirst) {
    fs::copy_file(fs::path(QV_FIXTURE_DIR) / "staff.xlsx", dir_ / "staff.xlsx");
    auto table = MyTabData::tabDataWithFile(file("staff.xlsx"), std::string("Nope"));
    EXPECT_EQ(table->sheet(), "Info");
    EXPECT_EQ(table->keys(), (Keys{"Staff list"}));
    EXPECT_EQ(table->numberOfRows(), 0);
}

TEST_F(SpreadsheetTest, RowsFromTheApplication) {
    // The rows come from the fake, so the content "x" never shows up in the expected results.
    qvtest::writeFile(dir_ / "data.sheet", "x");
    // In the first case the grid has a header and seven more lines; the last three are empty and
    // go, while the empty line between "1" and "3" stays, giving three records. In the third case
    // the column with the empty header is left out: {"1", "2", "3", "4"} keeps a=1 and c=3, losing
    // "2" under the empty header and "4" beyond the last one. Two columns named "a" both stay in
    // the keys but share one record entry, which ends as "2".
    const struct {
        const char* label;
        Lists cells;
        Keys keys;
        std::vector<std::vector<std::pair<std::string, std::string>>> records;
    } cases[] = {
        {"trailing empty rows go, a middle one stays",
         {{"a", "b"}, {"1", "2"}, {"", ""}, {"3", ""}, {"", ""}, {}, {"", ""}},
         {"a", "b"},
         {{{"a", "1"}, {"b", "2"}}, {{"a", ""}, {"b", ""}}, {{"a", "3"}, {"b", ""}}}},
        {"header line breaks go, blanks stay",
         {{" a\r\nx ", "b\n"}, {"1", "2"}},
         {" ax ", "b"},
         {{{" ax ", "1"}, {"b", "2"}}}},
        {"a short row lacks columns, a long one is cut",
         {{"a", "", "c"}, {"1"}, {"1", "2", "3", "4"}},
         {"a", "c"},
         {{{"a", "1"}}, {{"a", "1"}, {"c", "3"}}}},
        {"the later of two columns wins", {{"a", "a"}, {"1", "2"}}, {"a", "a"}, {{{"a", "2"}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fake_->cells = c.cells;
        auto table = MyTabData::tabDataWithFile(file("data.sheet"), std::nullopt);
        EXPECT_EQ(table->keys(), c.keys);
        const auto rows = records(*table);
        ASSERT_EQ(rows.size(), c.records.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // The count catches surplus entries, which the loop below would miss because it looks
            // up just the expected keys.
            EXPECT_EQ(rows[i].entries().size(), c.records[i].size());
            for (const auto& [key, value] : c.records[i]) {
                EXPECT_EQ(textOf(rows[i], key), value);
            }
        }
    }
    EXPECT_TRUE(driver_->transcript().alerts().empty());
}

TEST_F(SpreadsheetTest, NamesReachTheApplicationExactly) {
    // A sheet and a file whose names hold script quotes, backslashes and "%@".
    qvtest::WorkbookBuilder book;
    // Row 2 is missing on purpose: read from the archive, the gap counts as a row, so the value in
    // A3 ends up in the second record.
    book.sheet("a\"b\\c", row(1, inlineCell("A1", "h")) + row(3, "<c r=\"A3\"><v>1</v></c>"));
    // The same workbook is first written with the extension handled by the fake, so the names pass
    // through the script text.
    book.write(dir_ / "x%@.rec");
    fake_->sheetNames = {"a\"b\\c"};
    fake_->cells = {{"h"}, {"1"}};
    auto table = MyTabData::tabDataWithFile(file("x%@.rec"), std::string("a\"b\\c"));
    // Guards the access to requests[1] below, the request that carries the sheet and the range.
    ASSERT_GE(fake_->requests.size(), 2u);
    for (const auto& request : fake_->requests) {
        // The workbook is named by its file name without the directory, and the "%@" in it must
        // not be taken for another slot.
        EXPECT_EQ(request.workbook, "x%@.rec");
    }
    EXPECT_EQ(fake_->requests[1].sheet, "a\"b\\c");
    // The end cell is empty for this type, so the range stops after the colon although the archive
    // holds cells down to A3.
    EXPECT_EQ(fake_->requests[1].range, "A1:");
    EXPECT_EQ(table->numberOfRows(), 1);

    // The same through the workbook application and the archive's own sheet names.
    book.write(dir_ / "x%@.xlsx");
    auto direct = MyTabData::tabDataWithFile(file("x%@.xlsx"), std::string("a\"b\\c"));
    EXPECT_EQ(direct->sheet(), "a\"b\\c");
    EXPECT_EQ(direct->keys(), (Keys{"h"}));
    // Two rows here against one from the fake: sheet row 2 is an empty record and row 3 holds the
    // "1".
    ASSERT_EQ(direct->numberOfRows(), 2);
    EXPECT_EQ(textOf(records(*direct)[1], "h"), "1");

    EXPECT_EQ(qv::scriptWithValues("\"%@\" \"%@\" \"%@\"", {"%@", "a\"b", "c\\"}),
              "\"%@\" \"a\\\"b\" \"c\\\\\"");
}

TEST_F(SpreadsheetTest, ASilentApplicationIsAskedThirtyTimes) {
    qvtest::writeFile(dir_ / "data.sheet", "x");
    fake_->silent = true;
    // Time is taken from the run loop's own clock as a difference, so its starting value does not
    // matter.
    const double start = plat::RunLoop::main().now();
    auto table = MyTabData::tabDataWithFile(file("data.sheet"), std::nullopt);
    EXPECT_EQ(fake_->requests.size(), 30u);
    // Thirty tries have twenty-nine gaps between them, so 29.0 fits a pause of one second per gap
    // and none after the last try.
    EXPECT_DOUBLE_EQ(plat::RunLoop::main().now() - start, 29.0);
    EXPECT_EQ(table->numberOfRows(), 0);
    // Giving up shows a single alert for the whole read, not one per failed try, and still returns
    // a table without rows.
    ASSERT_EQ(driver_->transcript().alerts().size(), 1u);
    EXPECT_EQ(driver_->transcript().alerts()[0].key, "excelErr");
}

TEST_F(SpreadsheetTest, NoApplicationIsExcelErr) {
    // No application is registered under this identifier. useTypes still appends the fake's own
    // "sheet" entry, so the list then holds two of that name, with this one in front.
    useTypes("<types><sheet><bundleID>com.example.none</bundleID></sheet></types>");
    qvtest::writeFile(dir_ / "data.sheet", "x");
    auto table = MyTabData::tabDataWithFile(file("data.sheet"), std::nullopt);
    EXPECT_EQ(table->numberOfRows(), 0);
    ASSERT_EQ(driver_->transcript().alerts().size(), 1u);
    EXPECT_EQ(driver_->transcript().alerts()[0].key, "excelErr");
}

TEST_F(SpreadsheetTest, KeyValueRows) {
    auto table = MyTabData::create();
    // With a dictionary set, the lines fill it by first and second cell: "x" maps to "y" and the
    // third cell "z" is not part of the value. Both lines count as rows, so none is taken off as a
    // header.
    table->setKeyValues(plat::Value::dictionary());
    table->setupWithStrings({{"k", "v"}, {"x", "y", "z"}});
    EXPECT_EQ(table->numberOfRows(), 2);
    EXPECT_EQ(textOf(table->keyValues(), "x"), "y");
    // A line with one cell has no value to go with its key. As the second line it is an error,
    // whereas the call below accepts one in first place and ends with no rows.
    EXPECT_THROW(table->setupWithStrings2({{"k", "v"}, {"lonely"}}), qv::DataSourceError);
    table->setupWithStrings2({{"one"}, {"k", "v"}});
    EXPECT_EQ(table->numberOfRows(), 0);
}

TEST_F(SpreadsheetTest, EndCellOfASheet) {
    std::vector<std::string> strings;
    // Thirty strings cover the widest header below, so each index that sharedHeader writes for
    // those books is valid.
    for (int i = 0; i < 30; ++i) {
        strings.push_back("h" + std::to_string(i));
    }
    // Builds header cells for row 1 whose values are indexes into the shared strings. Columns 0 to
    // 25 become A to Z and 26 onwards AA, AB and so on, so 30 columns end at AD; the formula holds
    // for up to 52.
    auto sharedHeader = [](int columns) {
        std::string cells;
        for (int i = 0; i < columns; ++i) {
            std::string ref;
            ref += i < 26 ? std::string(1, static_cast<char>('A' + i))
                          : "A" + std::string(1, static_cast<char>('A' + i - 26));
            cells += "<c r=\"" + ref + "1\" t=\"s\"><v>" + std::to_string(i) + "</v></c>";
        }
        return cells;
    };
    // The end cell joins the last column with header text in row 1 and the last row number. Six
    // headers and a row 120 give F120; thirty headers would reach AD but are cut at Z. An empty
    // row still counts, hence C9. A plain number, or a shared index of 7 with one string, is no
    // header text. Without the worksheet the answer is "@0", where "@" is the character before
    // "A", meaning no columns and no rows.
    const struct {
        const char* label;
        qvtest::WorkbookBuilder book;
        std::string sheet;
        std::string end;
    } cases[] = {
        {"F120",
         qvtest::WorkbookBuilder().sharedStrings(strings).sheet(
             "S", row(1, sharedHeader(6)) + row(120, "<c r=\"A120\"><v>1</v></c>")),
         "S", "F120"},
        {"cut at Z",
         qvtest::WorkbookBuilder().sharedStrings(strings).sheet(
             "S", row(1, sharedHeader(30)) + row(2, "<c r=\"A2\"><v>1</v></c>")),
         "S", "Z2"},
        {"member 2 for sheet 2",
         qvtest::WorkbookBuilder()
             .sharedStrings(strings)
             .sheet("One", row(1, sharedHeader(1)))
             .sheet("Two", row(1, sharedHeader(3)) + row(9, "")),
         "Two", "C9"},
        {"an unknown sheet reads the first",
         qvtest::WorkbookBuilder().sharedStrings(strings).sheet("One", row(1, sharedHeader(2))),
         "Nope", "B1"},
        {"inline and formula headers count",
         qvtest::WorkbookBuilder().sheet(
             "S", row(1, inlineCell("A1", "a") + "<c r=\"B1\" t=\"str\"><f>1</f><v>b</v></c>") +
                      row(5, "")),
         "S", "B5"},
        {"a number is no header",
         qvtest::WorkbookBuilder().sharedStrings(strings).sheet(
             "S", row(1, inlineCell("A1", "a") + "<c r=\"B1\"><v>0</v></c>") + row(2, "")),
         "S", "A2"},
        {"a shared string index outside the strings",
         qvtest::WorkbookBuilder().sharedStrings({"a"}).sheet(
             "S", row(1, "<c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>7</v></c>")),
         "S", "A1"},
        {"no worksheet member",
         // The workbook names a second sheet whose member the archive lacks.
         qvtest::WorkbookBuilder().sheet("S", "").member(
             "xl/workbook.xml", "<workbook><sheets><sheet name=\"S\"/><sheet name=\"T\"/>"
                                "</sheets></workbook>"),
         "T", "@0"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a file of its own, so no result can come from the archive of the case
        // before.
        const std::string path = file("end" + std::to_string(++n) + ".xlsx");
        c.book.write(path);
        EXPECT_EQ(qv::endCellOfSheet(path, c.sheet), c.end);
    }
}

TEST_F(SpreadsheetTest, MembersWithoutDeclarationAndMissingMembers) {
    qvtest::WorkbookBuilder book;
    // The member starts directly with its root element, without an XML declaration, and must still
    // parse.
    book.sheet("S", "").member("plain.xml", "<root><a>1</a></root>");
    book.write(dir_ / "m.xlsx");
    EXPECT_EQ(qv::xmlNodeFromZipMember(file("m.xlsx"), "plain.xml").name(), "root");
    // A missing member gives a null node and, below, a missing archive an empty list; neither is
    // reported by an exception.
    EXPECT_TRUE(qv::xmlNodeFromZipMember(file("m.xlsx"), "none.xml").isNull());
    EXPECT_EQ(qv::sheetNamesOfWorkbook(file("m.xlsx")), (Keys{"S"}));
    EXPECT_TRUE(qv::sheetNamesOfWorkbook(file("missing.xlsx")).empty());
    // A path that looks like an option stays a path.
    fs::copy_file(dir_ / "m.xlsx", dir_ / "-o.xlsx");
    EXPECT_EQ(qv::sheetNamesOfWorkbook(file("-o.xlsx")), (Keys{"S"}));
}

TEST_F(SpreadsheetTest, PicturePairs) {
    qvtest::WorkbookBuilder book;
    // The picture anchors count from zero: column 1 is B, and the last number 1 means sheet row 2.
    // The pictures are added out of row order, so a match by order of addition instead of by
    // anchor would swap image2 and image3.
    book.sheet("S", row(1, inlineCell("A1", "Name") + inlineCell("B1", "Photo")) +
                        row(2, inlineCell("A2", "p")) + row(3, inlineCell("A3", "q")) +
                        row(4, inlineCell("A4", "r") + inlineCell("B4", "kept")))
        .picture(1, 1, 2, "image2.png")
        .picture(1, 1, 1, "image3.jpg")
        .picture(1, 1, 3, "image4.png")
        .member("xl/media/image2.png", qvtest::WorkbookBuilder::pngBytes())
        .member("xl/media/image3.jpg", "jpeg bytes");
    book.write(dir_ / "pics.xlsx");
    auto table = MyTabData::tabDataWithFile(file("pics.xlsx"), std::nullopt);
    const auto rows = records(*table);
    ASSERT_EQ(rows.size(), 3u);
    // Pair 3 (anchored at sheet row 2) gets image3; pair 2 (row 3) image2; image4 is not in the
    // archive, so its cell keeps its text.
    EXPECT_EQ(fs::path(textOf(rows[0], "Photo")).filename(), "image3.jpg");
    EXPECT_EQ(fs::path(textOf(rows[1], "Photo")).filename(), "image2.png");
    EXPECT_EQ(textOf(rows[2], "Photo"), "kept");
    // Another workbook's pictures of the same names land in a folder of their own.
    EXPECT_NE(qv::picturesFolderFor(file("pics.xlsx")), qv::picturesFolderFor(file("other.xlsx")));
}

TEST_F(SpreadsheetTest, HostileWorkbooks) {
    // The folder is worked out from the path alone; h.xlsx does not exist yet at this point.
    const fs::path temp = fs::path(*qv::picturesFolderFor(file("h.xlsx"))).parent_path();
    const std::string header = row(1, inlineCell("A1", "Name") + inlineCell("B1", "Photo")) +
                               row(2, inlineCell("A2", "p"));
    const struct {
        const char* label;
        qvtest::WorkbookBuilder book;
    } cases[] = {
        {"a name that climbs out", qvtest::WorkbookBuilder()
                                       .sheet("S", header)
                                       .picture(1, 1, 1, "image1.png")
                                       .member("xl/media/image1.png", "png")
                                       .member("xl/media/../../../../x.png", "evil")},
        {"a link", qvtest::WorkbookBuilder()
                       .sheet("S", header)
                       .picture(1, 1, 1, "image1.png")
                       .link("xl/media/image1.png", "/etc/passwd")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.book.write(dir_ / "h.xlsx");
        auto table = MyTabData::tabDataWithFile(file("h.xlsx"), std::nullopt);
        ASSERT_EQ(table->numberOfRows(), 1);
        // The table is still read, but the cell stays empty. In the first case image1.png has an
        // ordinary name and is left out all the same, because another member of the archive has a
        // path that leads outside.
        EXPECT_EQ(textOf(records(*table)[0], "Photo"), "");
        // The scan starts two levels above the pictures folder because that is where the member
        // would land: of its four "..", two undo xl/media and two climb further.
        for (const auto& entry : fs::recursive_directory_iterator(temp.parent_path())) {
            EXPECT_NE(entry.path().filename(), "x.png") << entry.path();
            EXPECT_FALSE(fs::is_symlink(entry.path())) << entry.path();
        }
    }
    EXPECT_FALSE(fs::exists(dir_ / "x.png"));
}

TEST_F(SpreadsheetTest, LimitsAndFarCells) {
    std::string data;
    for (int r = 1; r <= 3; ++r) {
        std::string cells;
        // Each cell's text equals its own address, so the keys show directly which row was taken
        // as the header.
        for (const char* col : {"A", "B", "C"}) {
            cells += inlineCell(col + std::to_string(r), col + std::to_string(r));
        }
        data += row(r, cells);
    }
    // XFD1048576 is the last cell an xlsx sheet can have. It lies right of the header's last
    // column C, so its row reads as empty and goes with the other trailing rows; just sheet rows 2
    // and 3 remain, not a million.
    data += row(1048576, "<c r=\"XFD1048576\"><v>1</v></c>");
    qvtest::WorkbookBuilder far;
    far.sheet("S", data);
    far.write(dir_ / "far.xlsx");
    auto table = MyTabData::tabDataWithFile(file("far.xlsx"), std::nullopt);
    EXPECT_EQ(table->keys(), (Keys{"A1", "B1", "C1"}));
    EXPECT_EQ(table->numberOfRows(), 2);

    plat::WorkbookLimits limits;
    // The limit is 65,536 bytes, while the sheet written below holds a cell of 1,048,576
    // characters, sixteen times as much. The read then ends in a table without rows.
    limits.maxMemberBytes = 64 * 1024;
    // Installs the application again with the small limit; SetUp of the next test installs it
    // without one.
    plat::WorkbookApplication::install(plat::Workspace::shared(), limits);
    qvtest::WorkbookBuilder bomb;
    bomb.sheet("S",
               row(1, inlineCell("A1", "a")) + row(2, inlineCell("A2", std::string(1 << 20, 'x'))));
    bomb.write(dir_ / "bomb.xlsx");
    auto none = MyTabData::tabDataWithFile(file("bomb.xlsx"), std::nullopt);
    EXPECT_EQ(none->numberOfRows(), 0);
}

} // namespace
