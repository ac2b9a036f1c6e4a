/*
 * Exercises preferences kept in a property list, from reading and writing by key path to
 * first-start seeding, corrupt files, failed saves and reloads. Most tests go through the
 * fixture's open(), which puts a new qv::CPrefs into the global gPrefs; the window and control
 * helpers take no preferences argument, so they depend on that global being set first. Setters
 * change the dictionary in memory, and the file changes on save(), on a setter's save flag of 1 or
 * on setDict(). Tests therefore compare three things: the getters, the file read back separately,
 * and the two captured logs.
 */
#include "foundation/CPrefs.h"

#include "foundation/log.h"
#include "foundation/prefsControls.h"
#include "foundation/strings.h"
#include "platform/core/Bundle.h"
#include "platform/core/Workspace.h"
#include "platform/core/fileSystem.h"
#include "platform/core/plist.h"
#include "platform/core/standardFolders.h"
#include "platform/core/systemLog.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// A fresh preferences file per test in gPrefs; log lines and system-log messages collected.
class Prefs : public ::testing::Test {
protected:
    // Drops any bundle left in the global and redirects both logs into the fixture's strings.
    void SetUp() override {
        folder_ = qvtest::makeTempDir("prefs");
        file_ = folder_ / "Quorvane.plist";
        qv::gBundle.reset();
        qv::setLogging(true, true);
        qv::setLogEchoSinkForTesting([this](std::string_view l) { logged_ += l; });
        // A line break is added after each system-log message, while echoed log text is appended
        // as it comes.
        previousSink_ = plat::setSystemLogSinkForTesting(
            [this](std::string_view m) { systemLogged_ += std::string(m) + "\n"; });
    }
    // Both sinks refer to this fixture, so they are taken out here, before its strings are
    // destroyed.
    void TearDown() override {
        qv::gPrefs.reset();
        qv::gBundle.reset();
        qv::setLogEchoSinkForTesting(nullptr);
        qv::setLogging(false, false);
        plat::setSystemLogSinkForTesting(previousSink_);
    }
    // Writes the file first if contents are given, then loads it; without contents the load starts
    // with whatever is on disk, at first nothing. Each call replaces gPrefs, so a reference from
    // an earlier call is dead afterwards.
    qv::CPrefs& open(const std::optional<std::string>& contents = std::nullopt) {
        if (contents) {
            qvtest::writeFile(file_, *contents);
        }
        qv::gPrefs = std::make_unique<qv::CPrefs>();
        qv::gPrefs->setupWithPath(file_.string());
        return *qv::gPrefs;
    }
    static std::string plist(const std::string& body) {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body +
               "</plist>\n";
    }
    // Parses the file afresh, so it shows what was really written and not what the preferences
    // object holds in memory.
    plat::Value onDisk() const { return plat::readPlistFile(file_); }

    fs::path folder_;
    fs::path file_;
    std::string logged_;
    std::string systemLogged_;
    plat::SystemLogSink previousSink_;
};

TEST_F(Prefs, GettersReadNumbersAndTextByKeyPath) {
    // The odd values are deliberate: a comma as decimal separator, and a number with a leading
    // space and a trailing letter.
    auto& prefs = open(plist("<dict><key>visible</key><integer>1</integer>"
                             "<key>yes</key><string>yes</string>"
                             "<key>pos</key><string>400 400</string>"
                             "<key>f</key><string>2,5</string>"
                             "<key>sub</key><dict><key>n</key><string> -42x</string></dict>"
                             "<key>text</key><string>plain</string></dict>"));
    // Through stringForKey a stored number comes back as its decimal text; stringForKeyPath, a few
    // lines down, gives the default for the same entry.
    EXPECT_EQ(prefs.stringForKey("visible", "d"), "1");
    EXPECT_EQ(prefs.integerForKey("visible", 7), 1);
    // A text that is no number counts as 0. The default of 7 is for a key that is missing.
    EXPECT_EQ(prefs.integerForKey("yes", 7), 0);
    EXPECT_EQ(prefs.integerForKey("missing", 7), 7);
    EXPECT_EQ(prefs.stringForKeyPath("visible", "d"), "d"); // numbers are no texts here
    EXPECT_EQ(prefs.integerForKeyPath("visible", 7), 1);
    // The dot steps into the dictionary sub; of " -42x" the space is skipped and reading stops at
    // the x.
    EXPECT_EQ(prefs.integerForKey("sub.n", 0), -42);
    EXPECT_DOUBLE_EQ(prefs.floatForKey("f", 0), 2.5);
    EXPECT_EQ(prefs.stringForKey("pos", std::nullopt), "400 400");
    // A step through a text finds nothing.
    EXPECT_EQ(prefs.stringForKey("text.n", "d"), "d");
    // Even with the create flag, an existing value of another type is not replaced; the next check
    // finds the text intact.
    EXPECT_TRUE(prefs.dictForKey("text", true).isNil());
    EXPECT_EQ(prefs.stringForKey("text", std::nullopt), "plain");
}

TEST_F(Prefs, SettersFollowTheKeyPathAndWriteOnlyWhenAsked) {
    auto& prefs = open();
    struct Row {
        const char* label;
        std::function<void()> act;
        const char* key;
        std::optional<std::string> expected;
    };
    // The rows run in order on one preferences object and build on each other: the "x" stored by
    // the second row is what the third expects to survive.
    const Row rows[] = {
        {"two components, no dictionary: nothing", [&] { prefs.setStringForKey("a.b", "x", 0); },
         "a.b", std::nullopt},
        {"after dictForKey(first, create) it stores",
         [&] {
             // Setting a.b does not create a by itself, so the dictionary has to exist before the
             // setter can follow the path.
             prefs.dictForKey("a", true);
             prefs.setStringForKey("a.b", "x", 0);
         },
         "a.b", "x"},
        {"a nil text keeps the value", [&] { prefs.setStringForKey("a.b", std::nullopt, 0); },
         "a.b", "x"},
        {"integer as decimal text", [&] { prefs.setIntegerForKey("visible", 1, 0); }, "visible",
         "1"},
        {"float with six decimals", [&] { prefs.setFloatForKey("f", 2.5, 0); }, "f", "2.500000"},
        {"setDefault keeps a present value", [&] { prefs.setDefault("visible", "0"); }, "visible",
         "1"},
        {"setDefault fills a missing one", [&] { prefs.setDefault("pos", "400 400"); }, "pos",
         "400 400"},
        {"a nil value removes", [&] { prefs.setStringForKeyPath("pos", plat::Value()); }, "pos",
         std::nullopt},
        {"a step through a text stores nothing",
         [&] {
             // Stored as a text first, so that the path t.b meets something that is not a
             // dictionary.
             prefs.setStringForKey("t", "text", 0);
             prefs.setStringForKey("t.b", "x", 0);
         },
         "t.b", std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        row.act();
        EXPECT_EQ(prefs.stringForKey(row.key, std::nullopt), row.expected);
    }
    EXPECT_FALSE(fs::exists(file_)) << "no save flag: nothing written";
    ASSERT_TRUE(prefs.save());
    EXPECT_EQ(onDisk().get("visible"), plat::Value("1"));
    EXPECT_EQ(onDisk().get("a").get("b"), plat::Value("x"));

    // Changes the value from "1" to "0", so that the file can match only if this call wrote it
    // without a save().
    prefs.setIntegerForKey("visible", 0, 1);
    EXPECT_EQ(onDisk().get("visible"), plat::Value("0")) << "save flag 1 writes at once";
}

TEST_F(Prefs, DictAndArrayWithCreateStoreUnderThePlainKey) {
    auto& prefs = open();
    // Creation uses "x.y" as one literal key, whereas the lookup without creation splits it at the
    // dot and looks for y inside x. That is why the same key yields nil two checks later.
    plat::Value made = prefs.dictForKey("x.y", true);
    ASSERT_TRUE(made.isDictionary());
    EXPECT_TRUE(prefs.dict().get("x.y").isDictionary());
    EXPECT_TRUE(prefs.dictForKey("x.y", false).isNil()) << "read back as a key path";
    EXPECT_TRUE(prefs.arrayForKey("list", true).isArray());
    EXPECT_TRUE(prefs.arrayForKey("list", false).isArray());
    // The key already holds an array, so asking for a dictionary gives nil and the array is not
    // overwritten.
    EXPECT_TRUE(prefs.dictForKey("list", true).isNil());
    EXPECT_TRUE(prefs.arrayForKey("none", false).isNil());
}

TEST_F(Prefs, FirstStartCopiesTheSeedAndTheSecondLeavesTheFile) {
    const fs::path bundle = qvtest::makeTempDir() / "QuorvaneUI.bundle";
    fs::create_directories(bundle / "Resources");
    const std::string seed = plist("<dict><key>visible</key><integer>0</integer>"
                                   "<key>pos</key><string>400 400</string></dict>");
    qvtest::writeFile(bundle / "Resources" / "Prefs.plist", seed);
    // Has to precede setup(), which takes the first copy of the preferences from the bundle's
    // Prefs.plist.
    qv::setupCocoa(plat::Bundle::atPath(bundle));

    qv::CPrefs first;
    // The first argument becomes the folder below application support and the second the file name
    // without its extension. The last one selects the domain; 1 is the user's.
    first.setup(std::string("Tessivar/qvhost"), "Quorvane", 1);
    const std::string path = first.filePath();
    EXPECT_EQ(path, plat::applicationSupportFolder() + "/Tessivar/qvhost/Quorvane.plist");
    EXPECT_EQ(qvtest::readFile(path), seed);
    EXPECT_EQ(first.integerForKey("visible", 5), 0);
    EXPECT_EQ(first.stringForKey("pos", std::nullopt), "400 400");
    // The seed says 0 and this writes 1 at once. If the second object copied the seed again, it
    // would read 0 instead of 1.
    first.setIntegerForKey("visible", 1, 1);

    qv::CPrefs second;
    second.setup(std::string("Tessivar/qvhost"), "Quorvane", 1);
    EXPECT_EQ(second.filePath(), path);
    EXPECT_EQ(second.integerForKey("visible", 5), 1) << "the previous run's file stays";
    EXPECT_GT(second.modTime(), 0);
}

TEST_F(Prefs, OnlyTheUserDomainHasAFolder) {
    qv::CPrefs prefs;
    // With domain 2 there is no dictionary to read or change, and saving reports failure.
    prefs.setup(std::string("Tessivar"), "Quorvane", 2);
    EXPECT_TRUE(prefs.dict().isNil());
    EXPECT_FALSE(prefs.save());
}

TEST_F(Prefs, ACorruptFileIsNeverTouched) {
    // The second kind parses as a property list but has an array at its root, so a check for mere
    // parsing would not be enough.
    const char* kinds[][2] = {
        {"no property list", "this is not a plist"},
        {"root is an array", "<plist><array><string>a</string></array></plist>"},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind[0]);
        // Both logs are emptied for each kind, otherwise the first kind's message would satisfy
        // the second kind's check.
        logged_.clear();
        systemLogged_.clear();
        auto& prefs = open(std::string(kind[1]));
        EXPECT_TRUE(prefs.dict().isNil());
        EXPECT_EQ(prefs.integerForKey("visible", 3), 3);
        EXPECT_EQ(prefs.stringForKey("pos", "400 400"), "400 400");
        // The save flag is 1 on purpose: a setter that ignored the failed load would overwrite the
        // file right here.
        prefs.setIntegerForKey("visible", 1, 1);
        prefs.setStringForKey("pos", "1 2", 1);
        prefs.setObjectForKey("k", plat::Value("v"));
        EXPECT_TRUE(prefs.dictForKey("d", true).isNil());
        EXPECT_FALSE(prefs.save());
        EXPECT_EQ(qvtest::readFile(file_), kind[1]) << "byte-identical";
        const std::string line =
            "preferences " + file_.string() + " not read; defaults used, file left unchanged";
        EXPECT_NE(logged_.find(line), std::string::npos) << logged_;
        EXPECT_NE(systemLogged_.find(line), std::string::npos) << systemLogged_;
    }
}

TEST_F(Prefs, SetDictIsTheOnlyWayToReplaceACorruptFile) {
    auto& prefs = open(std::string("garbage"));
    plat::Value fresh = plat::Value::dictionary({{"visible", plat::Value("1")}});
    // There is no save() call after this, so setDict itself must write the file, and it also logs
    // the replacement.
    prefs.setDict(fresh);
    EXPECT_EQ(onDisk().get("visible"), plat::Value("1"));
    EXPECT_NE(logged_.find("replaced"), std::string::npos);
}

TEST_F(Prefs, AFailedSaveSaysSo) {
    // Uses its own CPrefs and leaves gPrefs alone. A missing file is no load error, so the value
    // is accepted in memory and the failure appears when saving.
    auto check = [this](const std::string& label, const fs::path& path) {
        SCOPED_TRACE(label);
        logged_.clear();
        systemLogged_.clear();
        qv::CPrefs prefs;
        prefs.setupWithPath(path.string());
        prefs.setStringForKey("pos", "1 2", 0);
        EXPECT_FALSE(prefs.save());
        EXPECT_FALSE(fs::exists(path));
        EXPECT_NE(logged_.find("\t####\tpreferences " + path.string() + " not saved: "),
                  std::string::npos)
            << logged_;
        EXPECT_NE(systemLogged_.find("not saved"), std::string::npos);
    };
    // A folder that is a file cannot hold the preferences, whoever runs the test.
    qvtest::writeFile(folder_ / "plain", "x");
    check("folder is a file", folder_ / "plain" / "Quorvane.plist");
    if (geteuid() != 0) { // root writes into read-only folders
        const fs::path locked = qvtest::makeTempDir("locked");
        // Mode 0500 lets the folder be listed and entered but no file be created in it.
        ASSERT_EQ(chmod(locked.c_str(), 0500), 0);
        check("read-only folder", locked / "Quorvane.plist");
        // Gives the write permission back, so the temporary folder can be changed or removed
        // later.
        chmod(locked.c_str(), 0700);
    }
}

TEST_F(Prefs, ReloadComparesNanosecondTimesAndReadsBinaryLists) {
    auto& prefs = open(plist("<dict><key>a</key><string>1</string></dict>"));
    // Taken after the load, so it equals the time the preferences object compares with in
    // reload().
    const auto before = plat::fileInfo(file_.string())->modified;
    EXPECT_FALSE(prefs.reload());
    auto binary = plat::writePlistBinary(plat::Value::dictionary({{"a", plat::Value("2")}}));
    ASSERT_TRUE(binary);
    // The rewrite gives the file a new time of its own, so the exact time is set afterwards and
    // not before.
    qvtest::writeFile(file_, *binary);
    // Later by one nanosecond only.
    plat::FileTime later = before;
    later.nanoseconds += 1;
    // Carries into the seconds: 5 s and 999999999 ns plus one becomes 6 s and 0 ns.
    if (later.nanoseconds >= 1000000000) {
        later.seconds += 1;
        later.nanoseconds -= 1000000000;
    }
    ASSERT_TRUE(plat::setModificationTime(file_.string(), later));
    EXPECT_TRUE(prefs.reload());
    EXPECT_EQ(prefs.stringForKey("a", std::nullopt), "2");
    // The successful reload has remembered the new time, so an unchanged file is not read twice.
    EXPECT_FALSE(prefs.reload());
}

TEST_F(Prefs, PathAndOpen) {
    auto& prefs = open();
    EXPECT_EQ(prefs.path(std::nullopt), file_.string());
    // The given extension takes the place of plist, in the same folder.
    EXPECT_EQ(prefs.path(std::string("bak")), (folder_ / "Quorvane.bak").string());

    auto& ws = plat::Workspace::shared();
    ws.setOpener({});
    ws.clearRequestsForTesting();
    EXPECT_TRUE(prefs.open()) << "no file yet: its folder is revealed";
    ASSERT_EQ(ws.requests().size(), 1u);
    EXPECT_EQ(ws.requests()[0].kind, plat::WorkspaceRequest::Kind::kSelectFile);
    EXPECT_EQ(ws.requests()[0].target, folder_.string());
    // Saving an empty dictionary still creates the file, which turns the next open() from
    // revealing the folder into opening the file.
    ASSERT_TRUE(prefs.save());
    ws.clearRequestsForTesting();
    EXPECT_TRUE(prefs.open());
    ASSERT_EQ(ws.requests().size(), 1u);
    EXPECT_EQ(ws.requests()[0].kind, plat::WorkspaceRequest::Kind::kOpenFile);
    EXPECT_EQ(ws.requests()[0].target, file_.string());
}

TEST_F(Prefs, WindowFramesKeepAMinimumSize) {
    auto& prefs = open();
    plat::Window window;
    // One side that is too short is enough to refuse the frame: the height of 500 does not make up
    // for the width of 300.
    window.setFrame({{10, 20}, {300, 500}});
    qv::saveWindowPos(&window, "win", 0);
    EXPECT_TRUE(prefs.objectForKey("win").isNil()) << "300 x 500 stores nothing";
    window.setFrame({{10, 20}, {401, 401}});
    qv::saveWindowPos(&window, "win", 0);
    EXPECT_FALSE(prefs.objectForKey("win").isNil());

    // Stored directly as text, past the check in saveWindowPos, to see what restoring does with a
    // small frame. The width rises from 100 to 400, while the height of 900 and the origin stay.
    prefs.setStringForKey("win", plat::stringFromRect({{5, 6}, {100, 900}}), 0);
    qv::restoreWindowPos(&window, "win");
    EXPECT_EQ(window.frame(), (plat::Rect{{5, 6}, {400, 900}}));
    EXPECT_FALSE(fs::exists(file_));
}

TEST_F(Prefs, ControlsSaveAndLoad) {
    auto& prefs = open();
    plat::PopUpButton popup;
    popup.addItemsWithTitles({"a", "b", "c"});
    popup.selectItemAtIndex(2);
    qv::savePopup(&popup, "p");
    EXPECT_EQ(prefs.stringForKey("p", std::nullopt), "c");
    // Moves the selection away from the saved one, so that loading has something to change.
    popup.selectItemAtIndex(1);
    qv::loadPopup(&popup, "p");
    EXPECT_EQ(popup.indexOfSelectedItem(), 2);
    // With nothing stored under the key, the first item is selected and the current choice is not
    // kept.
    qv::loadPopup(&popup, "unknown");
    EXPECT_EQ(popup.indexOfSelectedItem(), 0);

    // The returned array shares its contents with the preferences: items appended here are seen by
    // loadPopup without being stored again.
    plat::Value list = prefs.arrayForKey("titles", true);
    list.append(plat::Value("x"));
    list.append(plat::Value("c"));
    plat::PopUpButton other;
    // The first key supplies the titles and the second the selection; p still holds "c", which is
    // item 1 of x and c.
    qv::loadPopup(&other, "titles", "p");
    EXPECT_EQ(other.itemTitles(), (std::vector<std::string>{"x", "c"}));
    EXPECT_EQ(other.indexOfSelectedItem(), 1);

    plat::TextField field;
    field.setStringValue("hello");
    qv::saveString(&field, "s");
    qv::setStringForControl(&field, "s2");
    field.setStringValue("");
    qv::loadString(&field, "s");
    EXPECT_EQ(field.stringValue(), "hello");
    EXPECT_EQ(prefs.stringForKey("s2", std::nullopt), "hello");

    plat::Button box;
    box.setTitle("T");
    box.setState(1);
    qv::saveTitle(&box, "t");
    EXPECT_EQ(qv::saveState(&box, "st"), 1);
    box.setState(0);
    qv::loadState(&box, "st", 0);
    EXPECT_EQ(box.state(), 1);
    // The last argument is the state for a missing key, so the box goes from 1 to 0.
    qv::loadState(&box, "none", 0);
    EXPECT_EQ(box.state(), 0);
    box.setTitle("");
    qv::loadTitle(&box, "t");
    EXPECT_EQ(box.title(), "T");
    EXPECT_FALSE(fs::exists(file_)) << "no control function writes the file";
}

TEST_F(Prefs, TableColumnsRoundTripAndAreCheckedOnLoad) {
    auto& prefs = open();
    auto column = [](const char* id, double width) {
        plat::TableColumn c(id);
        c.setHeaderTitle(std::string("T") + id);
        c.setWidth(width);
        return c;
    };
    plat::TableView table;
    table.addTableColumn(column("b", 50));
    table.addTableColumn(column("a", 70));
    qv::saveTableColumns(&table, "cols");
    ASSERT_TRUE(prefs.objectForKey("cols").isData());

    // Holds the same two columns in the opposite order, each 10 wide. Loading has to bring b to
    // the front and set it to 50.
    plat::TableView fresh;
    fresh.addTableColumn(column("a", 10));
    fresh.addTableColumn(column("b", 10));
    qv::loadTableColumns(&fresh, "cols");
    ASSERT_EQ(fresh.tableColumns().size(), 2u);
    EXPECT_EQ(fresh.tableColumns()[0].identifier(), "b");
    EXPECT_EQ(fresh.tableColumns()[0].width(), 50);
    EXPECT_EQ(fresh.tableColumns()[1].headerTitle(), "Ta");

    struct Row {
        const char* label;
        plat::Value stored;
    };
    // Wraps a valid binary property list as data, so the third row gets past the two checks that
    // stop the first two.
    const auto archive = [](const plat::Value& v) {
        const auto bin = plat::writePlistBinary(v);
        return plat::Value(plat::Value::Data(bin->begin(), bin->end()));
    };
    const Row bad[] = {
        {"no data", plat::Value("text")},
        {"no property list", plat::Value(plat::Value::Data{1, 2, 3})},
        {"a record lacks its width",
         archive(plat::Value::array({plat::Value::dictionary(
             {{"identifier", plat::Value("a")}, {"title", plat::Value("t")}})}))},
    };
    for (const auto& row : bad) {
        SCOPED_TRACE(row.label);
        prefs.setObjectForKey("cols", row.stored);
        qv::loadTableColumns(&fresh, "cols");
        // The order from the earlier good load is still there, which shows that a rejected value
        // leaves the table as it was.
        EXPECT_EQ(fresh.tableColumns()[0].identifier(), "b");
        EXPECT_EQ(fresh.tableColumns().size(), 2u);
    }
    // Another number of columns changes nothing either.
    plat::TableView three;
    // Saves a valid set of three columns, which the two-column table must refuse.
    for (const char* id : {"x", "y", "z"}) {
        three.addTableColumn(column(id, 1));
    }
    qv::saveTableColumns(&three, "cols");
    qv::loadTableColumns(&fresh, "cols");
    EXPECT_EQ(fresh.tableColumns()[0].identifier(), "b");
}

} // namespace
