/*
 * Checks how MyTabData turns delimited text, XML, JSON, pasteboard text and lines in memory into
 * keys and dictionary records, and how it reloads, limits and exports them. The fixture takes a
 * temporary folder and makes a fresh DefaultDriver current for one test, so the alerts counted in
 * its transcript belong to that test. A typical test writes a file, loads it, then compares keys,
 * records and alerts. The class separator, qv::gBundle, HOME, logging and the pasteboard outlive
 * the fixture, so a test that changes one has to reset it or later tests see the change.
 */
#include "datasource/MyTabData.h"

#include "datasource/DataSourceError.h"
#include "foundation/log.h"
#include "foundation/pathUtils.h"
#include "foundation/strings.h"
#include "platform/core/Bundle.h"
#include "platform/core/Pasteboard.h"
#include "platform/core/fileSystem.h"
#include "platform/core/xml.h"
#include "platform/ui/DefaultDriver.h"
#include "platform/ui/ScopedDriver.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using qv::MyTabData;
using Keys = std::vector<std::string>;

plat::Value record(std::initializer_list<std::pair<const char*, const char*>> entries) {
    plat::Value r = plat::Value::dictionary();
    for (const auto& [k, v] : entries) {
        r.set(k, plat::Value(v));
    }
    return r;
}

std::vector<plat::Value> records(const MyTabData& table) {
    return table.rows().items();
}

class MyTabDataTest : public ::testing::Test {
protected:
    // Takes raw bytes, so a test can spell out byte order marks, CR LF pairs and 8-bit letters,
    // and returns the path in the form the loaders take.
    std::string write(const std::string& name, const std::string& bytes) {
        const fs::path p = dir_ / name;
        qvtest::writeFile(p, bytes);
        return p.string();
    }
    // The file's modification time moved on by a nanosecond: too little for seconds in a double.
    static void touchByOneNanosecond(const std::string& path) {
        fs::last_write_time(path, fs::last_write_time(path) + std::chrono::nanoseconds(1));
    }

    fs::path dir_ = qvtest::makeTempDir("tab");
    std::shared_ptr<plat::DefaultDriver> driver_ = std::make_shared<plat::DefaultDriver>();
    // Declared after driver_ because members are built in order: the scope needs the finished
    // driver, and it is destroyed first, while the driver still lives.
    plat::ScopedDriver scope_{driver_};
};

TEST_F(MyTabDataTest, HeaderAndRecords) {
    struct Case {
        const char* label;
        std::string text;
        Keys keys;
        std::vector<plat::Value> rows;
        // Expected to be true when a record line has fewer or more cells than the header line. The
        // record itself is then padded with empty texts or cut.
        bool mismatch;
    };
    // Three cases are easy to misread. A blank header cell drops its column but still counts, so
    // "1,2,3" under "a,   ,c" gives a=1 and c=3 without a mismatch. Duplicate names stay twice in
    // the keys, while the record holds one entry with the later cell. In "a;b\n1;2\n\n" the last
    // line feed ends an empty line of its own, which becomes a padded record and so a mismatch.
    const Case cases[] = {
        {"plain", "a,b\n1,2\n", {"a", "b"}, {record({{"a", "1"}, {"b", "2"}})}, false},
        {"blanks around names",
         " a , b \n1,2",
         {"a", "b"},
         {record({{"a", "1"}, {"b", "2"}})},
         false},
        {"header of blanks drops its column",
         "a,   ,c\n1,2,3",
         {"a", "c"},
         {record({{"a", "1"}, {"c", "3"}})},
         false},
        {"duplicate headers: the later cell wins",
         "n,x,n\n1,2,3",
         {"n", "x", "n"},
         {record({{"n", "3"}, {"x", "2"}})},
         false},
        {"short line padded",
         "a,b,c\n1",
         {"a", "b", "c"},
         {record({{"a", "1"}, {"b", ""}, {"c", ""}})},
         true},
        {"long line cut", "a,b\n1,2,3", {"a", "b"}, {record({{"a", "1"}, {"b", "2"}})}, true},
        {"final empty line is an empty record",
         "a;b\n1;2\n\n",
         {"a", "b"},
         {record({{"a", "1"}, {"b", "2"}}), record({{"a", ""}, {"b", ""}})},
         true},
        {"header only", "a\tb\n", {"a", "b"}, {}, false},
        {"header cell with a quoted line break",
         "\"first\nname\",b\nx,y",
         {"firstname", "b"},
         {record({{"firstname", "x"}, {"b", "y"}})},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string path = write("t.csv", c.text);
        auto table = MyTabData::tabDataWithFile(path);
        ASSERT_TRUE(table);
        EXPECT_EQ(table->keys(), c.keys);
        EXPECT_EQ(records(*table), c.rows);
        EXPECT_EQ(table->numColsMismatch(), c.mismatch);
    }
    // A mismatch of columns is only flagged on the table; it raises no alert.
    EXPECT_TRUE(driver_->transcript().alerts().empty());
}

// A mark left in place would become part of the first key, and lookups of "Name" would then miss
// although the key looks right when printed.
TEST_F(MyTabDataTest, ByteOrderMarkIsNoPartOfTheFirstName) {
    const std::string path = write("bom.txt", "\xEF\xBB\xBFName;Ort\nM\xC3\xBCller;K\xC3\xB6ln\n");
    auto table = MyTabData::tabDataWithFile(path);
    EXPECT_EQ(table->keys(), (Keys{"Name", "Ort"}));
    EXPECT_EQ(table->separator(), ";");
    EXPECT_EQ(table->stringForKey("Name", 0), "M\xC3\xBCller");
    EXPECT_EQ(table->colForKey("Name"), 0);

    // The literal is split because a hex escape takes in every hex digit that follows: written in
    // one piece, the "a" would be read as part of the last byte.
    auto fromText = MyTabData::tabDataWithString("\xEF\xBB\xBF"
                                                 "a\tb\n1\t2");
    EXPECT_EQ(fromText->keys(), (Keys{"a", "b"}));
}

// The same letter is E4 in Windows-1252, 8A in Mac Roman and C3 A4 in UTF-8. Whichever the file
// holds, the cell must come out as the UTF-8 pair.
TEST_F(MyTabDataTest, EightBitFilesDecodeByTheUmlautGuess) {
    struct Case {
        const char* label;
        std::string bytes;
    };
    const Case cases[] = {
        {"Windows-1252", "Name\nA\xE4"
                         "B\n"},
        {"Mac Roman", "Name\nA\x8A"
                      "B\n"},
        {"UTF-8", "Name\nA\xC3\xA4"
                  "B\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto table = MyTabData::tabDataWithFile(write("enc.txt", c.bytes));
        EXPECT_EQ(table->stringForKey("Name", 0), "A\xC3\xA4"
                                                  "B");
    }
}

// A large file is read a piece at a time: lines, quoted line breaks, CR LF pairs and umlauts
// cut by a piece's end read as they do in a small file.
TEST_F(MyTabDataTest, ALargeFileReadsAsASmallOne) {
    std::string text = "Nr;Name;Text\r\n";
    std::vector<plat::Value> expected;
    for (int i = 0; text.size() < (std::size_t{3} << 20); ++i) {
        const std::string nr = std::to_string(i);
        // Lines of varying length, so that every kind of byte meets a piece's end somewhere.
        const std::string name = "M\xC3\xBC" + std::string(static_cast<std::size_t>(i % 37), 'l');
        // The quoted cell holds a separator, a CR LF and doubled quotes. Record 5 is expected as
        // eins; then a single CR, then zwei "5": the separator stays text, the line break inside
        // the quotes shrinks to CR, and each doubled quote becomes one.
        text += nr + ";" + name + ";\"eins;\r\nzwei \"\"" + nr + "\"\"\"\r\n";
        expected.push_back(record({{"Nr", nr.c_str()},
                                   {"Name", name.c_str()},
                                   {"Text", ("eins;\rzwei \"" + nr + "\"").c_str()}}));
    }
    auto table = MyTabData::tabDataWithFile(write("large.csv", text));
    EXPECT_EQ(table->keys(), (Keys{"Nr", "Name", "Text"}));
    EXPECT_EQ(table->separator(), ";");
    EXPECT_FALSE(table->numColsMismatch());
    const std::vector<plat::Value> rows = records(*table);
    // The sizes must agree before the loop indexes both vectors. The assertion inside the loop
    // stops at the first difference, so a shifted record does not print thousands of failures.
    ASSERT_EQ(rows.size(), expected.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i], expected[i]) << "record " << i;
    }
}

// A file that stops being UTF-8 after megabytes of it is decoded as a whole, as a short one is:
// its UTF-8 umlauts read as the 8-bit letters they spell. So is one that meets a limit before
// that byte: the records kept are those of the decoded text.
TEST_F(MyTabDataTest, ALargeFileThatIsNotUtf8AtItsEndIsDecodedWhole) {
    std::string text = "Name\n";
    while (text.size() < (std::size_t{3} << 20)) {
        text += "M\xC3\xBCller\n";
    }
    // E4 opens a multi-byte sequence in UTF-8, but "B" cannot continue one, so this single line
    // makes the whole file invalid UTF-8.
    text += "A\xE4"
            "B\n";
    const std::string path = write("late.txt", text);
    auto table = MyTabData::tabDataWithFile(path);
    ASSERT_GT(table->numberOfRows(), 2);
    // Read as 8-bit text, the two bytes C3 BC are two letters, and each takes two bytes once
    // converted to UTF-8: C3 83 and C2 BC.
    EXPECT_EQ(table->stringForKey("Name", 0), "M\xC3\x83\xC2\xBCller");
    EXPECT_EQ(table->stringForKey("Name", table->numberOfRows() - 1), "A\xC3\xA4"
                                                                      "B");

    qv::TabDataLimits limits;
    // With one column, three cells are three records, so the limit is met in the first lines,
    // megabytes before the byte that decides the encoding. The kept names must still be the 8-bit
    // reading.
    limits.maxRecordCells = 3;
    auto limited = MyTabData::create(limits);
    limited->setupWithFile(path, std::nullopt);
    ASSERT_EQ(driver_->transcript().alerts().size(), 1u);
    EXPECT_EQ(driver_->transcript().alerts()[0].message, "the records hold more than 3 cells");
    EXPECT_EQ(limited->numberOfRows(), 3);
    EXPECT_EQ(limited->stringForKey("Name", 0), "M\xC3\x83\xC2\xBCller");
}

// A limit met while the first piece of a file ends inside a letter: the rest of the file is
// checked from that letter on, and the limit's alert stands.
TEST_F(MyTabDataTest, ALimitMetWhileALetterIsCutByAPieceStands) {
    std::string text = "Nam;x\n"; // so that a letter's first byte ends the first megabyte
    while (text.size() < (std::size_t{2} << 20)) {
        text += "M\xC3\xBC\n";
    }
    ASSERT_EQ(static_cast<unsigned char>(text[(std::size_t{1} << 20) - 1]), 0xC3);
    qv::TabDataLimits limits;
    limits.maxRecordCells = 6; // three records of two cells
    auto table = MyTabData::create(limits);
    table->setupWithFile(write("cut.txt", text), std::nullopt);
    ASSERT_EQ(driver_->transcript().alerts().size(), 1u);
    EXPECT_EQ(driver_->transcript().alerts()[0].message, "the records hold more than 6 cells");
    // Each line has one cell but is padded to the header's two, and the padding counts: three
    // records fill the six cells.
    EXPECT_EQ(table->numberOfRows(), 3);
    EXPECT_EQ(table->stringForKey("Nam", 0), "M\xC3\xBC");
}

// The data-type list names types by their extension exactly: another case is delimited text.
TEST_F(MyTabDataTest, ExtensionLookupIsExact) {
    const fs::path bundle = dir_ / "Test.bundle";
    fs::create_directories(bundle / "Resources");
    qvtest::writeFile(
        bundle / "Resources" / "MyTabData.xml",
        "<types><csv/><sheet><bundleID>com.example.sheets</bundleID></sheet></types>");
    // The type list is looked up through this global, so the test points it at a bundle of its own
    // and keeps the earlier one to put back.
    const auto previous = qv::gBundle;
    qv::gBundle = plat::Bundle::atPath(bundle);
    ASSERT_TRUE(qv::gBundle);

    auto upper = MyTabData::tabDataWithFile(write("data.SHEET", "a,b\n1,2\n"));
    EXPECT_EQ(upper->keys(), (Keys{"a", "b"}));
    EXPECT_TRUE(driver_->transcript().alerts().empty());

    // The same content as above, but this extension is listed with a bundleID, so it is not read
    // as delimited text: no records, and an alert keyed excelErr.
    auto sheet = MyTabData::tabDataWithFile(write("data.sheet", "a,b\n1,2\n"));
    EXPECT_EQ(sheet->numberOfRows(), 0);
    ASSERT_EQ(driver_->transcript().alerts().size(), 1u);
    EXPECT_EQ(driver_->transcript().alerts()[0].key, "excelErr");

    // An extension the list lacks, or none at all, falls back to delimited text, and the separator
    // is still detected.
    auto unlisted = MyTabData::tabDataWithFile(write("data.dat", "a;b\n1;2\n"));
    EXPECT_EQ(unlisted->keys(), (Keys{"a", "b"}));
    auto bare = MyTabData::tabDataWithFile(write("data", "a;b\n1;2\n"));
    EXPECT_EQ(bare->keys(), (Keys{"a", "b"}));
    qv::gBundle = previous;
}

TEST_F(MyTabDataTest, Access) {
    auto table = MyTabData::tabDataWithString("id\tname\n1\tAnna\n2\tBen\n");
    EXPECT_EQ(table->numberOfRows(), 2);
    // Valid rows are 0 and 1. An index on either side gives nil rather than a fault, and the
    // lookups below follow suit: an unknown key or column gives nullopt, and colForKey gives -1.
    EXPECT_TRUE(table->mappingForRow(-1).isNil());
    EXPECT_TRUE(table->mappingForRow(2).isNil());
    EXPECT_EQ(table->mappingForRow(1), record({{"id", "2"}, {"name", "Ben"}}));
    EXPECT_EQ(table->stringForKey("name", 0), "Anna");
    EXPECT_EQ(table->stringForKey("missing", 0), std::nullopt);
    EXPECT_EQ(table->stringForKey("name", 5), std::nullopt);
    EXPECT_EQ(table->colForKey("name"), 1);
    // Keys match by exact case, so "Name" does not find "name".
    EXPECT_EQ(table->colForKey("Name"), -1);
    EXPECT_EQ(table->key(1), "name");
    EXPECT_EQ(table->key(2), std::nullopt);
    EXPECT_EQ(table->key(-1), std::nullopt);
    EXPECT_EQ(table->firstColumn(), plat::Value::array({plat::Value("1"), plat::Value("2")}));
    EXPECT_EQ(table->separator(), "\t");
    EXPECT_EQ(table->description(), "(\n    {\n        \"id\" = \"1\";\n        \"name\" = "
                                    "\"Anna\";\n    },\n    {\n        \"id\" = \"2\";\n"
                                    "        \"name\" = \"Ben\";\n    }\n)");
    EXPECT_EQ(MyTabData::tabDataWithString("")->description(), "()");

    // The records are shared, not copied: what the merge takes is what the table holds.
    EXPECT_TRUE(table->rows().at(0).isSameObject(table->mappingForRow(0)));
    // No path gives no table at all, unlike a path to a missing file, which gives an empty table.
    EXPECT_EQ(MyTabData::tabDataWithFile(std::nullopt), nullptr);
}

TEST_F(MyTabDataTest, DescriptionShowsAtMostFiveRecords) {
    auto table = MyTabData::tabDataWithString("n\n1\n2\n3\n4\n5\n6\n7");
    EXPECT_EQ(table->numberOfRows(), 7);
    const std::string d = table->description();
    // The digits are searched for with their quotes, as the description writes values, so a digit
    // elsewhere in the text cannot match.
    EXPECT_NE(d.find("\"5\""), std::string::npos);
    EXPECT_EQ(d.find("\"6\""), std::string::npos);
}

TEST_F(MyTabDataTest, MissingEmptyOrUnreadableFileLeavesNoColumns) {
    const std::string good = write("good.csv", "a,b\n1,2\n");
    struct Case {
        const char* label;
        std::string path;
    };
    // A folder with a csv extension passes as delimited text by its name and fails only when it is
    // read.
    const fs::path folder = dir_ / "folder.csv";
    fs::create_directory(folder);
    const Case cases[] = {
        {"missing", (dir_ / "gone.csv").string()},
        {"empty", write("empty.csv", "")},
        {"a folder", folder.string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts from a table that already has columns and a record; only then does it
        // show that a failed load clears both.
        auto table = MyTabData::tabDataWithFile(good);
        ASSERT_EQ(table->keys(), (Keys{"a", "b"}));
        table->setupWithFile(c.path, std::nullopt);
        EXPECT_TRUE(table->keys().empty());
        EXPECT_EQ(table->numberOfRows(), 0);
        EXPECT_TRUE(table->mappingForRow(0).isNil());
        // The path is taken over even when nothing could be read from it.
        EXPECT_EQ(table->path(), c.path);
    }
    auto missing = MyTabData::tabDataWithFile((dir_ / "gone.csv").string());
    EXPECT_EQ(missing->modTime(), 0);
    EXPECT_TRUE(driver_->transcript().alerts().empty());
}

TEST_F(MyTabDataTest, ReloadOnModification) {
    const std::string path = write("data.csv", "a,b\n1,2\n");
    auto table = MyTabData::tabDataWithFile(path, std::string("Sheet1"));
    EXPECT_GT(table->modTime(), 0);
    EXPECT_FALSE(table->wasModified());
    // Path and sheet must both equal those of the last load. A difference in either one asks for a
    // reload, and so does a missing value where one was given before.
    EXPECT_FALSE(table->shallReload(path, std::string("Sheet1")));
    EXPECT_TRUE(table->shallReload(path, std::nullopt));
    EXPECT_TRUE(table->shallReload(std::nullopt, std::string("Sheet1")));
    EXPECT_TRUE(table->shallReload(path + "x", std::string("Sheet1")));
    EXPECT_TRUE(table->shallReload(path, std::string("Sheet2")));

    // The new content gets the old date plus one nanosecond. At today's dates a double of seconds
    // has steps of roughly 240 nanoseconds, so a comparison made in doubles would miss the change.
    const auto before = fs::last_write_time(path);
    qvtest::writeFile(path, "a,c\n3,4\n");
    fs::last_write_time(path, before);
    touchByOneNanosecond(path);
    // wasModified does more than answer: on a newer date it also loads the file again under the
    // same sheet. The new keys are there without another call, and asking a second time gives
    // false.
    EXPECT_TRUE(table->wasModified());
    EXPECT_EQ(table->keys(), (Keys{"a", "c"}));
    EXPECT_EQ(records(*table), std::vector<plat::Value>{record({{"a", "3"}, {"c", "4"}})});
    EXPECT_EQ(table->sheet(), "Sheet1");
    EXPECT_FALSE(table->wasModified());

    // A file that disappears is not newer; loading it again keeps nothing of it.
    fs::remove(path);
    EXPECT_FALSE(table->wasModified());
    table->reloadWithSheet(std::string("Sheet1"));
    EXPECT_TRUE(table->keys().empty());
    EXPECT_EQ(table->numberOfRows(), 0);
    EXPECT_EQ(table->modTime(), 0);
}

// Any file may carry a date far from now; nanoseconds since 1970 in one integer overflow past
// 2262.
TEST_F(MyTabDataTest, FarDatesLoadAndReload) {
    const std::string path = write("far.csv", "a,b\n1,2\n");
    // In nanoseconds this is about 1.04e19, beyond the 9.22e18 a signed 64-bit integer holds. As
    // whole seconds it is exact in a double, which lets modTime be compared with equality below.
    constexpr std::int64_t kYear2300 = 10413792000; // seconds since 1970
    const auto setTime = [&path](long nanoseconds) {
        const timespec time = {static_cast<time_t>(kYear2300), nanoseconds};
        const timespec times[2] = {time, time};
        return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
    };
    ASSERT_TRUE(setTime(0));
    // Some file systems clamp or wrap distant dates. The stored date is read back first, so the
    // test is skipped there instead of failing.
    if (plat::fileInfo(path)->modified.seconds != kYear2300) {
        GTEST_SKIP() << "the file system does not keep dates that far";
    }
    auto table = MyTabData::tabDataWithFile(path);
    EXPECT_EQ(table->keys(), (Keys{"a", "b"}));
    EXPECT_EQ(table->modTime(), static_cast<double>(kYear2300));
    EXPECT_FALSE(table->wasModified());
    // The seconds stay the same and only the nanosecond part goes from 0 to 1, so the comparison
    // has to look at both parts at this distance too.
    ASSERT_TRUE(setTime(1));
    EXPECT_TRUE(table->wasModified());
    EXPECT_FALSE(table->wasModified());
}

TEST_F(MyTabDataTest, ClassSeparatorOverridesDetection) {
    const std::string path = write("pipe.txt", "a|b;c\n1|2;3\n");
    MyTabData::setSeparator(u'|');
    auto table = MyTabData::tabDataWithFile(path);
    // The separator belongs to the class, not to a table. Zero turns detection back on; without
    // this line the second load below and later tests would still split at the bar.
    MyTabData::setSeparator(0);
    EXPECT_EQ(table->keys(), (Keys{"a", "b;c"}));
    // Detection picks the semicolon for the same file, and the bar stays inside the first name.
    EXPECT_EQ(MyTabData::tabDataWithFile(path)->keys(), (Keys{"a|b", "c"}));
}

TEST_F(MyTabDataTest, KeyValueMode) {
    auto table = MyTabData::create();
    // Giving the table a dictionary switches it to key-value mode: the first two cells of a line
    // become an entry of keyValues, and rows stays empty.
    table->setKeyValues(plat::Value::dictionary());
    table->initWithString("k1\tv1\nk2\tv2\tignored\nk1\tlater\n");
    EXPECT_EQ(table->keyValues(),
              plat::Value::dictionary({{"k1", plat::Value("later")}, {"k2", plat::Value("v2")}}));
    // Three lines give two entries, because the second k1 replaces the first; the row count
    // follows the entries and not the lines.
    EXPECT_EQ(table->numberOfRows(), 2);
    EXPECT_EQ(table->rows().size(), 0u);

    // A first line of one cell: nothing at all.
    table->setupWithString("only\nk\tv\n");
    EXPECT_EQ(table->keyValues().size(), 0u);

    // A short line later on is a clear error, not a range fault; what came before stays.
    EXPECT_THROW(table->setupWithString("k\tv\nshort\nz\tw\n"), qv::DataSourceError);
    EXPECT_EQ(table->keyValues(), plat::Value::dictionary({{"k", plat::Value("v")}}));

    const std::string path = write("kv.txt", "k\tv\n\nz\tw\n");
    // The same fault in a file ends in an alert instead of an exception. The empty second line is
    // the short one, and lines are counted from 1.
    table->setupWithFile(path, std::nullopt);
    ASSERT_EQ(driver_->transcript().alerts().size(), 1u);
    EXPECT_NE(driver_->transcript().alerts()[0].message.find("line 2 has fewer than 2 cells"),
              std::string::npos);

    table->setupWithLines2({{"a", "b"}, {"c", "d"}});
    EXPECT_EQ(table->keyValues().size(), 2u);
}

TEST_F(MyTabDataTest, LimitsEndTheLoadWithAnAlert) {
    qv::TabDataLimits limits;
    // Header cells do not count: two records of two cells fill the limit of 4, and the third would
    // make 6.
    limits.maxRecordCells = 4;
    auto table = MyTabData::create(limits);
    table->setupWithFile(write("big.csv", "a,b\n1,2\n3,4\n5,6\n"), std::nullopt);
    ASSERT_EQ(driver_->transcript().alerts().size(), 1u);
    EXPECT_EQ(driver_->transcript().alerts()[0].message, "the records hold more than 4 cells");
    // What was read before the limit stays.
    EXPECT_EQ(table->numberOfRows(), 2);

    // Starting again from default limits leaves one bound under test at a time. The driver is the
    // same throughout, so the alert count rises from 1 to 3.
    limits = {};
    limits.maxFileBytes = 4;
    auto small = MyTabData::create(limits);
    small->setupWithFile(write("five.csv", "a,b,c"), std::nullopt);
    EXPECT_EQ(driver_->transcript().alerts().size(), 2u);
    EXPECT_EQ(small->numberOfRows(), 0);

    limits = {};
    limits.maxColumns = 2;
    auto narrow = MyTabData::create(limits);
    narrow->setupWithFile(write("wide.csv", "a,b,c\n1,2,3"), std::nullopt);
    EXPECT_EQ(driver_->transcript().alerts().size(), 3u);
}

// The text of all cells is bounded as the cell count is: the same alert, the records before
// the limit kept; a spreadsheet's rows meet the same limit.
TEST_F(MyTabDataTest, CellBytesEndTheLoadWithAnAlert) {
    qv::TabDataLimits limits;
    // Header names do not count here either. The first record has 5 bytes and the second 4,
    // together 9; the third would add 8 and pass 10.
    limits.maxCellBytes = 10;
    auto table = MyTabData::create(limits);
    table->setupWithFile(write("text.csv", "a,b\n1234,5\n678,9\nlong,text\n"), std::nullopt);
    ASSERT_EQ(driver_->transcript().alerts().size(), 1u);
    EXPECT_EQ(driver_->transcript().alerts()[0].message,
              "the records hold more than 10 bytes of text");
    EXPECT_EQ(table->numberOfRows(), 2);
    EXPECT_EQ(table->mappingForRow(1).get("a"), plat::Value("678"));

    auto sheet = MyTabData::create(limits);
    // Rows handed over in memory report the limit by throwing, where a file gives an alert. The
    // cells have 5 and 6 bytes, 11 in all.
    EXPECT_THROW(sheet->setupWithStrings({{"a", "b"}, {"12345", "678901"}}), qv::DataSourceError);
}

// A long header line without a separator names one column; every record shares that name, so
// seventy thousand records of it load (each holding its own copy once needed gigabytes).
TEST_F(MyTabDataTest, AWideNameOverManyLinesLoads) {
    std::string text(37000, 'k');
    for (int i = 0; i < 70000; ++i) {
        text += "\n" + std::to_string(i % 10);
    }
    auto table = MyTabData::create();
    table->setupWithFile(write("wide.txt", text), std::nullopt);
    EXPECT_TRUE(driver_->transcript().alerts().empty());
    ASSERT_EQ(table->keys(), Keys{std::string(37000, 'k')});
    // One record per line after the header. The last one holds 69999 % 10, which is 9, so the
    // check below also proves that the order was kept.
    ASSERT_EQ(table->numberOfRows(), 70000);
    EXPECT_EQ(table->mappingForRow(69999).get(std::string(37000, 'k')), plat::Value("9"));
    EXPECT_EQ(table->mappingForRow(3).size(), 1u);
}

// A record changed in place (a workbook's picture path) changes alone.
TEST_F(MyTabDataTest, ARecordChangesAlone) {
    auto table = MyTabData::create();
    table->setupWithFile(write("two.csv", "a,b\n1,2\n3,4\n"), std::nullopt);
    plat::Value first = table->mappingForRow(0);
    // mappingForRow hands out the table's own record, so setting a value through it changes what
    // the table holds. The second record has the same keys and must not follow.
    first.set("b", plat::Value("/tmp/image1.png"));
    EXPECT_EQ(table->mappingForRow(0), record({{"a", "1"}, {"b", "/tmp/image1.png"}}));
    EXPECT_EQ(table->mappingForRow(1), record({{"a", "3"}, {"b", "4"}}));
}

// A file refused before its header is read leaves no columns of the earlier load behind.
TEST_F(MyTabDataTest, AFileRefusedByTheLimitsLeavesNoColumns) {
    struct Case {
        const char* label;
        qv::TabDataLimits limits;
        std::string text;
    };
    // Each limit lets the small file through and refuses the second one: 4 bytes against 20 with a
    // limit of 12, or one cell against three with a limit of 2.
    std::vector<Case> cases(3);
    cases[0] = {"too many bytes", {}, "x,y,z,w,v\n1,2,3,4,5\n"};
    cases[0].limits.maxFileBytes = 12;
    cases[1] = {"too many columns", {}, "x,y,z\n1,2,3\n"};
    cases[1].limits.maxColumns = 2;
    cases[2] = {"too many cells on the header line", {}, "x,y,z\n1\n"};
    cases[2].limits.maxCellsPerLine = 2;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto table = MyTabData::create(c.limits);
        table->setupWithFile(write("small.csv", "a\n1\n"), std::nullopt);
        ASSERT_EQ(table->keys(), Keys{"a"});
        // The cases share one driver, so the count is taken just before the refused load to prove
        // that it adds exactly one alert.
        const std::size_t alerts = driver_->transcript().alerts().size();
        table->setupWithFile(write("refused.csv", c.text), std::nullopt);
        EXPECT_EQ(driver_->transcript().alerts().size(), alerts + 1);
        EXPECT_TRUE(table->keys().empty());
        EXPECT_EQ(table->numberOfRows(), 0);
    }
}

TEST_F(MyTabDataTest, LinesGiveHeaderAndRecords) {
    auto table = MyTabData::create();
    // The first line gives the keys and the others the records, as in a file; the line with one
    // cell is padded and sets the mismatch flag.
    table->setupWithLines1({{"x", "y"}, {"1"}, {"2", "3"}});
    EXPECT_EQ(table->keys(), (Keys{"x", "y"}));
    EXPECT_EQ(records(*table), (std::vector<plat::Value>{record({{"x", "1"}, {"y", ""}}),
                                                         record({{"x", "2"}, {"y", "3"}})}));
    EXPECT_TRUE(table->numColsMismatch());
}

TEST_F(MyTabDataTest, XmlRowsAreRecordsOfTheirAttributes) {
    const std::string path = write("rows.xml", "<?xml version=\"1.0\"?>\n<table>\n"
                                               "  <row file10=\"h10\" file2=\"h2\" a=\"ha\"/>\n"
                                               "  <row file10=\"x\" file2=\"y\" a=\"&lt;z&gt;\"/>\n"
                                               "  <other a=\"only a\"/>\n"
                                               "</table>\n");
    auto table = MyTabData::create();
    table->setupWithXMLData(path);
    // The first child element serves as header: its attribute names become the keys, and its
    // values make no record. The names are sorted with their numbers read as numbers; plain text
    // order would put file10 before file2.
    EXPECT_EQ(table->keys(), (Keys{"a", "file2", "file10"}));
    // Unlike delimited text, a record here is not padded: the element with only one attribute
    // gives one entry. The element's own name plays no part.
    EXPECT_EQ(records(*table),
              (std::vector<plat::Value>{record({{"a", "<z>"}, {"file10", "x"}, {"file2", "y"}}),
                                        record({{"a", "only a"}})}));
    EXPECT_TRUE(driver_->transcript().alerts().empty());
}

TEST_F(MyTabDataTest, XmlThatGivesNoRecordsKeepsTheColumns) {
    struct Case {
        const char* label;
        std::string bytes;
    };
    const Case cases[] = {
        {"not XML", "<table><row a=\"1\"></table"},
        {"a root without rows", "<table/>"},
        {"empty file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        auto table = MyTabData::tabDataWithString("old\n1\n");
        table->setupWithXMLData(write("x.xml", c.bytes));
        // XML that gives nothing clears the records but keeps the earlier keys, where a failed
        // load of delimited text clears both. No alert is raised for it.
        EXPECT_EQ(table->keys(), (Keys{"old"}));
        EXPECT_EQ(table->numberOfRows(), 0);
    }
    auto table = MyTabData::create();
    table->setupWithXMLData((dir_ / "missing.xml").string());
    EXPECT_EQ(table->numberOfRows(), 0);
    EXPECT_TRUE(driver_->transcript().alerts().empty());
}

TEST_F(MyTabDataTest, XmlEntitiesOfADtdAreNotExpanded) {
    auto table = MyTabData::create();
    table->setupWithXMLData(
        write("dtd.xml", "<!DOCTYPE t [<!ENTITY e \"boom\">]><t><r a=\"h\"/><r a=\"&e;\"/></t>"));
    // The first element is the header, so one record remains. Its reference stays as the text that
    // was written, and the declared replacement never appears in the table.
    EXPECT_EQ(records(*table), (std::vector<plat::Value>{record({{"a", "&e;"}})}));
}

TEST_F(MyTabDataTest, OtherReadersTakeTheByteLimit) {
    qv::TabDataLimits limits;
    // The XML text has 27 bytes and the JSON text 24, so both are over the limit and each reader
    // raises its own alert.
    limits.maxFileBytes = 16;
    const std::string xml = write("big.xml", "<t><r a=\"1\"/><r a=\"2\"/></t>");
    const std::string json = write("big.json", R"([{"a": "1"}, {"a": "2"}])");
    for (const bool isXml : {true, false}) {
        SCOPED_TRACE(isXml ? "xml" : "json");
        auto table = MyTabData::create(limits);
        isXml ? table->setupWithXMLData(xml) : table->setupWithJSONData(json);
        EXPECT_EQ(table->numberOfRows(), 0);
        EXPECT_TRUE(table->keys().empty());
    }
    ASSERT_EQ(driver_->transcript().alerts().size(), 2u);
    EXPECT_NE(driver_->transcript().alerts()[0].message.find("more than 16"), std::string::npos);
}

TEST_F(MyTabDataTest, JsonArraysOfObjects) {
    struct Case {
        const char* label;
        std::string text;
        Keys keys;
        std::vector<plat::Value> rows;
    };
    // The first object gives only the keys, sorted, and the later ones become records. A record
    // keeps entries outside those keys, as the third case shows. Numbers and booleans become
    // texts, 4.0 turns into "4", nested values become compact JSON with sorted keys, and a null
    // entry is left out.
    const Case cases[] = {
        {"one object: its keys, no records", R"([{"b": "1", "a": "2"}])", {"a", "b"}, {}},
        {"header and a record",
         R"([{"a": 0, "b": 0}, {"a": "x", "b": "y"}])",
         {"a", "b"},
         {record({{"a", "x"}, {"b", "y"}})}},
        {"values become texts",
         R"([{"k": 1}, {"i": 3, "r": 2.5, "w": 4.0, "t": true, "f": false, "n": null,
              "l": [1, "x", null], "o": {"z": 1, "a": [true]}}])",
         {"k"},
         {record({{"i", "3"},
                  {"r", "2.5"},
                  {"w", "4"},
                  {"t", "true"},
                  {"f", "false"},
                  {"l", "[1,\"x\",null]"},
                  {"o", "{\"a\":[true],\"z\":1}"}})}},
        {"an object at the top: nothing", R"({"a": "1"})", {"old"}, {}},
        {"an array with one non-object: nothing", R"([{"a": "1"}, {"a": "2"}, 3])", {"old"}, {}},
        {"an empty array: nothing", "[]", {"old"}, {}},
        {"no JSON: nothing", "[{\"a\":", {"old"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // An old key and an old record are loaded first. JSON that is refused must leave the key
        // but drop the record.
        auto table = MyTabData::tabDataWithString("old\n1\n");
        table->setupWithJSONData(write("t.json", c.text));
        EXPECT_EQ(table->keys(), c.keys);
        EXPECT_EQ(records(*table), c.rows);
    }
}

TEST_F(MyTabDataTest, StringsListAndJson) {
    auto table = MyTabData::create();
    table->setKeys({"A", "B"});
    // Without records not even the line of keys is listed.
    EXPECT_EQ(table->stringsList(), plat::Value::array());
    EXPECT_EQ(table->jsonStr(), "[]");

    // rows() gives the table's own array, so appending to it adds a record. This one lacks B,
    // which the list then fills with an empty text.
    table->rows().append(record({{"A", "a\"1"}}));
    const plat::Value expected =
        plat::Value::array({plat::Value::array({plat::Value("A"), plat::Value("B")}),
                            plat::Value::array({plat::Value("a\"1"), plat::Value("")})});
    EXPECT_EQ(table->stringsList(), expected);
    EXPECT_EQ(table->jsonStr(), "[\n  [\n    \"A\",\n    \"B\"\n  ],\n  [\n    \"a\\\"1\",\n"
                                "    \"\"\n  ]\n]");
    const auto data = table->jsonData();
    ASSERT_TRUE(data);
    // The data holds the bytes of the JSON text and nothing more, such as a final zero.
    EXPECT_EQ(std::string(data->begin(), data->end()), table->jsonStr());
}

TEST(MyTabDataQuoting, StringWithQuotedStrings) {
    struct Case {
        const char* label;
        std::string text;
        std::optional<std::string> result;
    };
    // The header line sets the cell count, and a later line with another count makes the whole
    // result nullopt. Among later lines, only a cell holding a quote is wrapped, with its quotes
    // doubled. A header standing alone comes back unquoted even with a quote in it. Empty lines
    // are dropped, and CR joins the rest.
    const Case cases[] = {
        {"only the cell with a quote is quoted", "h1\th2\th3\nx\ta\"b\tc\n",
         "h1\th2\th3\rx\t\"a\"\"b\"\tc"},
        {"a line without quotes stays", "h1\th2\nx\t\"y\nplain\tline",
         "h1\th2\rx\t\"\"\"y\"\rplain\tline"},
        {"one cell too many", "h1\th2\na\tb\tc\n", std::nullopt},
        {"one cell too few", "h1\th2\na\n", std::nullopt},
        {"CR LF and LF become CR", "h\r\na\nb\rc", "h\ra\rb\rc"},
        {"empty lines dropped, no final CR", "h\n\n\na\n\n", "h\ra"},
        {"a lone header line", "h1\th\"2", "h1\th\"2"},
        {"a lone header line with its line end", "h1\th2\r\n", "h1\th2"},
        {"empty text", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(MyTabData::stringWithQuotedStrings(c.text), c.result);
    }
}

TEST_F(MyTabDataTest, KeyValueFactories) {
    const auto fromText = MyTabData::tabDataWithString2("zeta\t1\nAlpha\t2\nbeta\t3\n");
    // The text lists zeta first, so the keys are sorted and not in order of appearance.
    EXPECT_EQ(fromText->keys(), (Keys{"Alpha", "beta", "zeta"}));
    EXPECT_EQ(fromText->keyValues(), plat::Value::dictionary({{"Alpha", plat::Value("2")},
                                                              {"beta", plat::Value("3")},
                                                              {"zeta", plat::Value("1")}}));
    // In this mode the row count is that of the entries, while rows and the list of strings stay
    // empty.
    EXPECT_EQ(fromText->numberOfRows(), 3);
    EXPECT_EQ(fromText->rows().size(), 0u);
    EXPECT_EQ(*fromText->separator(), "\t");
    EXPECT_TRUE(fromText->stringsList().items().empty());

    const auto empty = MyTabData::tabDataWithString2("");
    // Empty text still gives a dictionary, only without entries, so callers need not expect nil.
    EXPECT_TRUE(empty->keyValues().isDictionary());
    EXPECT_EQ(empty->numberOfRows(), 0);

    EXPECT_EQ(MyTabData::tabDataWithFile2(std::nullopt), nullptr);
    const std::string path = write("kv.csv", "b;2\na;1\n");
    // Path and sheet are stored on the table; the load below without a sheet gives the same
    // entries.
    const auto fromFile = MyTabData::tabDataWithFile2(path, std::string("S"));
    EXPECT_EQ(fromFile->keys(), (Keys{"a", "b"}));
    EXPECT_EQ(fromFile->numberOfRows(), 2);
    EXPECT_EQ(*fromFile->path(), path);
    EXPECT_EQ(*fromFile->sheet(), "S");
    EXPECT_EQ(MyTabData::tabDataWithFile2(path)->keyValues(), fromFile->keyValues());
}

TEST_F(MyTabDataTest, KeyValueFileIsLogged) {
    const fs::path home = qvtest::makeTempDir("home");
    const std::string oldHome = std::getenv("HOME");
    // The log is written below HOME, so pointing it at a temporary folder before setupLog keeps
    // the test out of the real Documents folder. HOME is put back once logging is off.
    setenv("HOME", home.c_str(), 1);
    qv::setupLog(true, 0, std::nullopt);
    MyTabData::tabDataWithFile2(write("kv.txt", "key1\tvalue1\nkey2\tvalue2\n"));
    qv::setLogging(false, false);
    setenv("HOME", oldHome.c_str(), 1);
    const std::string log = qvtest::readFile(home / "Documents" / "Quorvane.txt");
    EXPECT_NE(log.find("key1"), std::string::npos) << log;
    EXPECT_NE(log.find("value2"), std::string::npos) << log;
}

TEST_F(MyTabDataTest, PasteboardText) {
    const auto pasteboard = plat::Pasteboard::general();
    pasteboard->clearContents();
    // A pasteboard without text gives no table, which a caller can tell apart from an empty one.
    EXPECT_EQ(MyTabData::tabDataWithPasteboard(), nullptr);

    pasteboard->clearContents();
    pasteboard->setString("Name;Ort\nM\xC3\xBCller;K\xC3\xB6ln\n");
    const auto table = MyTabData::tabDataWithPasteboard();
    ASSERT_NE(table, nullptr);
    // The text goes through a temporary file and is loaded from there, so the table's path must be
    // the one this call computes.
    const auto path = qv::temporaryPath(std::string("Buchungen"), std::string("csv"));
    ASSERT_TRUE(path);
    EXPECT_EQ(*table->path(), *path);
    EXPECT_EQ(table->keys(), (Keys{"Name", "Ort"}));
    EXPECT_EQ(records(*table), (std::vector<plat::Value>{
                                   record({{"Name", "M\xC3\xBCller"}, {"Ort", "K\xC3\xB6ln"}})}));

    // A file that cannot be written gives nothing, not the table of what lies there.
    fs::remove(*path);
    fs::create_directory(*path);
    // A folder that is not empty now stands at that path: it cannot be opened for writing, nor
    // taken away by a plain remove, so the write must fail.
    qvtest::writeFile(fs::path(*path) / "inside", "x");
    const fs::path home = qvtest::makeTempDir("home");
    const std::string oldHome = std::getenv("HOME");
    setenv("HOME", home.c_str(), 1);
    qv::setupLog(true, 0, std::nullopt);
    EXPECT_EQ(MyTabData::tabDataWithPasteboard(), nullptr);
    qv::setLogging(false, false);
    setenv("HOME", oldHome.c_str(), 1);
    const std::string log = qvtest::readFile(home / "Documents" / "Quorvane.txt");
    EXPECT_NE(log.find("\t####\tcannot write " + *path), std::string::npos) << log;
    // The folder has content, so it needs remove_all. Left behind, it would block later pasteboard
    // loads that use the same path.
    fs::remove_all(*path);
    pasteboard->clearContents();
}

TEST(MyTabDataResource, ListsTheDelimitedTextExtensions) {
    std::string error;
    const auto doc = plat::parseXmlFile(QV_SOURCE_DIR "/resources/MyTabData.xml", &error);
    ASSERT_TRUE(doc) << error;
    // The delimited-text types are the elements without an application; the workbook types
    // follow them.
    Keys names;
    Keys workbooks;
    for (const auto& element : doc.rootElement().childElements()) {
        // The element bundleID is what tells a workbook type from a delimited one.
        if (element.firstChildElement("bundleID")) {
            workbooks.push_back(element.name());
            continue;
        }
        names.push_back(element.name());
        EXPECT_FALSE(element.firstChildElement("bundleID"));
    }
    // Names are collected in document order, so these checks fix the order inside each group too.
    // Extensions are matched by exact case, which makes xlsx and XLSX two separate entries.
    EXPECT_EQ(names, (Keys{"txt", "csv", "tab", "tsv", "text"}));
    EXPECT_EQ(workbooks, (Keys{"xlsx", "XLSX", "xlsm"}));
}

} // namespace
