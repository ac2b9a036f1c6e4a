/*
 * Checks the path helpers in two ways: by comparing the texts they build, and by running them on
 * real files inside temporary folders. put() lays out the tree a test needs, and collect() gathers
 * what a folder walk reports. Tests of failure messages use the PathUtilsLog fixture, which points
 * HOME at a temporary folder before the log is set up and then reads the log file back through
 * messages(). The start-up volume name is state shared by the whole process, so the test that
 * changes it puts it back.
 */
#include "foundation/pathUtils.h"

#include "foundation/log.h"
#include "platform/core/fileSystem.h"
#include "support/TestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using qv::Text;

// Writes a file, creating its folders first.
void put(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    qvtest::writeFile(path, bytes);
}

// Callback for the folder walks. The walk hands back its untyped user pointer, which must point to
// a vector of strings here, and the true result tells the walk to go on.
bool collect(const std::string& path, void* user) {
    static_cast<std::vector<std::string>*>(user)->push_back(path);
    return true;
}

TEST(PathUtils, ExistenceAndKind) {
    const fs::path dir = qvtest::makeTempDir();
    put(dir / "f.txt", "x");
    const std::string folder = dir.string();
    const std::string file = (dir / "f.txt").string();
    EXPECT_TRUE(qv::pathExists(folder));
    // pathIsFile answers true for a folder as well, so only pathIsFolder tells the two apart.
    EXPECT_TRUE(qv::pathIsFile(folder)) << "a folder passes the existence test too";
    EXPECT_FALSE(qv::pathIsFolder(file));
    EXPECT_FALSE(qv::pathIsFolder(""));
    // Letter case is ignored, a name without a dot can match as a whole, and an ending found in a
    // parent folder's name does not count.
    EXPECT_TRUE(qv::pathEndsWith("/a/b.TXT", "txt"));
    EXPECT_TRUE(qv::pathEndsWith("/a/README", "README"));
    EXPECT_FALSE(qv::pathEndsWith("/a.txt/b", "txt"));
}

TEST(PathUtils, BuildsAndTakesApart) {
    EXPECT_EQ(qv::stringByAppendingPathComponents("/b", Text("n"), Text("pdf")), "/b/n.pdf");
    // An empty name drops the extension too: the result is the bare folder, not "/b/.pdf". The
    // list form below likewise skips its empty entry rather than doubling the slash.
    EXPECT_EQ(qv::stringByAppendingPathComponents("/b", Text(""), Text("pdf")), "/b");
    EXPECT_EQ(qv::stringByAppendingPathComponents("/b", std::vector<std::string>{"c", "", "d"}),
              "/b/c/d");
    EXPECT_EQ(qv::stringByReplacingPathExtension("/a/b.txt", "pdf"), "/a/b.pdf");
    // The dot in the folder name "a.d" must not be taken for the start of an extension, so "pdf"
    // is appended instead of replacing "d/b".
    EXPECT_EQ(qv::stringByReplacingPathExtension("/a.d/b", "pdf"), "/a.d/b.pdf");
    // Just the last extension is cut, which leaves "b.tar".
    EXPECT_EQ(qv::lastPathComponent("/a/b.tar.gz", false), "b.tar");
    EXPECT_EQ(qv::lastPathComponent("/a/b.txt", true), "b.txt");
    // A leading dot starts a hidden name, not an extension; cutting there would leave an empty
    // name.
    EXPECT_EQ(qv::lastPathComponent("/a/.hidden", false), ".hidden");
}

TEST(PathUtils, CheckedComponentRejectsNamesThatAreNoFile) {
    for (const char* name : {"", ".", "..", "a/b", "../x"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(qv::checkedPathByAppendingComponent("/base", name, Text("pdf")), std::nullopt);
    }
    // The explicit length 3 keeps the zero byte inside the view. Built from the bare literal, the
    // view would end at "a" and the check would see an ordinary name.
    EXPECT_EQ(
        qv::checkedPathByAppendingComponent("/base", std::string_view("a\0b", 3), std::nullopt),
        std::nullopt);
    EXPECT_EQ(qv::checkedPathByAppendingComponent("/base", "4006381333931", Text("pdf")),
              Text("/base/4006381333931.pdf"));
}

TEST(PathUtils, AnEmptyNameNeverRemovesItsFolder) {
    const fs::path dir = qvtest::makeTempDir();
    put(dir / "keep" / "inside.txt", "x");
    const std::string folder = (dir / "keep").string();

    // A name made from an empty data value: the checked form gives nothing to remove.
    EXPECT_EQ(qv::checkedPathByAppendingComponent(folder, "", Text("pdf")), std::nullopt);
    // Built by hand, the same mistake leaves an empty or relative part, which removal refuses.
    for (const std::string& path : {folder + "/", folder + "//", folder + "/.", folder + "/..",
                                    folder + "/../keep", std::string(), std::string("/")}) {
        SCOPED_TRACE(path);
        // The three removers report a refusal differently: the first two return false, while
        // removeItemAtPath returns an error text, so a value there means failure.
        EXPECT_FALSE(qv::removeFile(path));
        EXPECT_FALSE(qv::removeItem(path));
        EXPECT_TRUE(qv::removeItemAtPath(path).has_value());
        // Checked after each path because several of them, such as the one ending in "/../keep",
        // lead back to the folder itself once resolved.
        EXPECT_TRUE(fs::exists(dir / "keep" / "inside.txt"));
    }
}

TEST(PathUtils, RemovesFoldersAndMissingPaths) {
    const fs::path dir = qvtest::makeTempDir();
    put(dir / "tree" / "a" / "b", "x");
    // removeFile takes a whole folder tree, not just a single file.
    EXPECT_TRUE(qv::removeFile((dir / "tree").string()));
    EXPECT_FALSE(fs::exists(dir / "tree"));
    // A path that is already gone counts as success: removeFile returns true and removeItemAtPath
    // gives no error text.
    EXPECT_TRUE(qv::removeFile((dir / "missing").string()));
    EXPECT_EQ(qv::removeItemAtPath((dir / "missing").string()), std::nullopt);
}

TEST(PathUtils, CopyFileTwiceCopiesOnce) {
    const fs::path dir = qvtest::makeTempDir();
    const std::string source = (dir / "prefs.plist").string();
    const std::string target = (dir / "copy.plist").string();
    put(source, "seed");
    // The odd nanosecond part matters: a copy that kept only whole seconds would fail the
    // comparison of modification times below.
    ASSERT_TRUE(plat::setModificationTime(source, {1700000000, 987654321}));

    EXPECT_TRUE(qv::copyFile(source, target));
    EXPECT_EQ(qvtest::readFile(target), "seed");
    EXPECT_EQ(plat::fileInfo(target)->modified, (plat::FileTime{1700000000, 987654321}));

    // The user edits the copy in place within the same second: only its content changes.
    put(target, "user");
    // With the time set back, and "user" as long as "seed" at four bytes, neither size nor time
    // tells the target from the source. Only the bytes differ, and the edit must still survive.
    ASSERT_TRUE(plat::setModificationTime(target, {1700000000, 987654321}));
    // False here means that nothing was copied, although no operation failed.
    EXPECT_FALSE(qv::copyFile(source, target));
    EXPECT_EQ(qvtest::readFile(target), "user") << "the second copy leaves the target untouched";

    fs::create_directories(dir / "into");
    // When the target is an existing folder, the copy goes inside it under the source's own name.
    EXPECT_TRUE(qv::copyFile(source, (dir / "into").string()));
    EXPECT_EQ(qvtest::readFile(dir / "into" / "prefs.plist"), "seed");

    EXPECT_FALSE(qv::copyFile((dir / "none").string(), target)) << "a missing source";
    EXPECT_EQ(qvtest::readFile(target), "user");
}

TEST(PathUtils, CopyAndMoveNeverLoseTheSource) {
    const fs::path dir = qvtest::makeTempDir();
    const std::string a = (dir / "a.txt").string();
    put(a, "A");
    EXPECT_TRUE(qv::copyItemToPath(a, a));
    // The extra "." spells the same file differently. A plain text comparison would miss that, and
    // clearing the target first would destroy the source.
    EXPECT_TRUE(qv::moveItemToPath(a, (dir / "." / "a.txt").string()));
    EXPECT_EQ(qvtest::readFile(a), "A");

    // The second argument is a folder, which does not exist yet and is created; the result is the
    // full path of the new file.
    EXPECT_EQ(qv::copyFileObject(a, (dir / "out").string()), (dir / "out" / "a.txt").string());
    EXPECT_EQ(qvtest::readFile(dir / "out" / "a.txt"), "A");
    EXPECT_EQ(qv::moveFileObject(a, (dir / "moved").string()),
              Text((dir / "moved" / "a.txt").string()));
    EXPECT_FALSE(fs::exists(a));
    // Moving a file into the folder it already lies in gives no path, the same answer as for a
    // missing source.
    EXPECT_EQ(qv::moveFileObject((dir / "moved" / "a.txt").string(), (dir / "moved").string()),
              std::nullopt);
    EXPECT_EQ(qv::moveFileObject((dir / "gone").string(), (dir / "moved").string()), std::nullopt);
}

TEST(PathUtils, WalksSkipHiddenNames) {
    const fs::path dir = qvtest::makeTempDir();
    put(dir / ".git" / "config", "");
    put(dir / "a" / ".b", "");
    put(dir / "file10", "");
    put(dir / "file2", "");
    const std::string root = dir.string();

    std::vector<std::string> deep;
    // The walk lists a folder before its contents and orders digits by value, so file2 comes
    // before file10. The hidden ".git" at the root is left out with its contents, while ".b" one
    // level down is reported.
    EXPECT_TRUE(qv::EnumFolder(root, collect, &deep));
    EXPECT_EQ(deep, (std::vector<std::string>{root + "/a", root + "/a/.b", root + "/file2",
                                              root + "/file10"}));

    std::vector<std::string> flat;
    EXPECT_TRUE(qv::EnumFolderFlat(root, collect, &flat));
    EXPECT_EQ(flat, (std::vector<std::string>{root + "/a", root + "/file2", root + "/file10"}));

    int calls = 0;
    // A callback that returns false stops the walk at once, and the walk itself then returns
    // false. The counter proves that the remaining entries were not visited.
    EXPECT_FALSE(qv::EnumFolderFlat(
        root,
        [](const std::string&, void* user) {
            ++*static_cast<int*>(user);
            return false;
        },
        &calls));
    EXPECT_EQ(calls, 1);
    // Walking a plain file still returns true, so a false result must not be read as a test for a
    // folder.
    EXPECT_TRUE(qv::EnumFolderFlat(root + "/file2", collect, &flat)) << "a file is no folder";

    // This one returns bare names and includes the hidden folder, whereas filesAtPath returns full
    // paths, leaves ".git" out and lists the folder "a" along with the files.
    EXPECT_EQ(qv::folderNamesAtPath(root), (std::vector<std::string>{".git", "a"}));
    EXPECT_EQ(qv::filesAtPath(root, false),
              (std::vector<std::string>{root + "/a", root + "/file2", root + "/file10"}));
    EXPECT_EQ(qv::filesAtPath(root, true), deep);
}

// The part before the first colon names the volume. The start-up volume maps to "/" and another
// one to "/Volumes/" plus its name. Colon and slash swap roles inside a name, so the HFS name
// "a/b" becomes "a:b".
TEST(PathUtils, HfsPathsMapVolumes) {
    const struct {
        const char* label;
        const char* hfs;
        const char* posix;
        // False where the way back cannot restore the input: "Data:Jobs:" loses its last colon,
        // and nothing in "/Volumes/Data/Jobs" tells that there was one.
        bool roundTrips;
    } cases[] = {
        {"start-up volume", "Macintosh HD:Users:me:a.txt", "/Users/me/a.txt", true},
        {"other volume", "Data:Jobs:x.csv", "/Volumes/Data/Jobs/x.csv", true},
        {"trailing colon is a folder", "Data:Jobs:", "/Volumes/Data/Jobs", false},
        {"slash inside a name", "Macintosh HD:a/b", "/a:b", true},
        {"volume root", "Macintosh HD:", "/", true},
        {"other volume root", "Data:", "/Volumes/Data", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(qv::pathWithHFS(c.hfs), c.posix);
        if (c.roundTrips) {
            EXPECT_EQ(qv::hfsPathWithString(c.posix), c.hfs);
        }
    }
    // Texts that are not full HFS paths come back as they are: a leading slash, no colon at all,
    // an empty volume name or an empty part in the middle.
    for (const char* unchanged : {"/a:b", "noColon", "x", ":relative:a", "a::b"}) {
        SCOPED_TRACE(unchanged);
        EXPECT_EQ(qv::pathWithHFS(unchanged), unchanged);
    }
    // After the change, "Macintosh HD" is an ordinary volume and gets the "/Volumes/" prefix.
    qv::setStartupVolumeName("Boot");
    EXPECT_EQ(qv::pathWithHFS("Boot:x"), "/x");
    EXPECT_EQ(qv::pathWithHFS("Macintosh HD:x"), "/Volumes/Macintosh HD/x");
    // Needed by the next check, which expects this volume to map to "/", and by later tests in the
    // same process.
    qv::setStartupVolumeName("Macintosh HD");
    // The input spells the accented letter as "e" plus a combining accent (CC 81); the result
    // holds the single composed character (C3 A9).
    EXPECT_EQ(qv::pathWithString("Macintosh HD:caf"
                                 "e\xCC\x81"),
              "/caf\xC3\xA9");
    EXPECT_EQ(qv::pathWithString(""), "");
    EXPECT_EQ(qv::resolvePath(std::nullopt), std::nullopt);
}

TEST(PathUtils, FileFactsAndNeutralAnswers) {
    const fs::path dir = qvtest::makeTempDir();
    const std::string file = (dir / "f").string();
    put(file, "12345");
    // 86400 seconds is one day after the epoch and 500000000 nanoseconds is half a second. The
    // seconds value keeps the half as 86400.5, while the date text drops it.
    ASSERT_TRUE(plat::setModificationTime(file, {86400, 500000000}));
    EXPECT_DOUBLE_EQ(qv::modDateSecondsForPath(file), 86400.5);
    EXPECT_EQ(qv::dateStringForPath(file), Text("1970-01-02 00:00:00 +0000"));
    EXPECT_EQ(qv::fileSizeForPath(file), 5u);
    EXPECT_FALSE(qv::fileIsBusy(file));
    // A missing file counts as busy, so a true result does not prove that the file exists.
    EXPECT_TRUE(qv::fileIsBusy((dir / "none").string()));
    EXPECT_EQ(qv::modDateForPath((dir / "none").string()), std::nullopt);
    EXPECT_EQ(qv::fileHFSType(file), 0u);
    EXPECT_EQ(qv::labelColorForPath(file), 0);
    std::size_t size = 0;
    auto data = qv::getFileData(file, &size);
    ASSERT_TRUE(data);
    EXPECT_EQ(size, 5u);
    // The reported size leaves out the terminating zero, which sits right behind the five bytes so
    // that the data can be read as a C string.
    EXPECT_EQ(data->c_str()[5], '\0');
    EXPECT_TRUE(qv::createDir((dir / "x" / "y").string()));
    // Success means that the path is occupied, not that it is a folder; the next line confirms
    // that the file was not replaced.
    EXPECT_TRUE(qv::createDir(file)) << "something exists there already";
    EXPECT_TRUE(fs::is_regular_file(file));
}

// A log in its own Documents folder, on for the test; messages() gives the lines' texts.
class PathUtilsLog : public testing::Test {
protected:
    // HOME must change before setupLog so that the log lands in the temporary folder. The header
    // size is taken last, once setup has written its opening lines.
    void SetUp() override {
        home_ = qvtest::makeTempDir("home");
        oldHome_ = std::getenv("HOME");
        setenv("HOME", home_.c_str(), 1);
        qv::setupLog(true, 0, std::nullopt);
        headerSize_ = logText().size();
    }
    // Logging is switched off before HOME goes back.
    void TearDown() override {
        qv::setLogging(false, false);
        setenv("HOME", oldHome_.c_str(), 1);
    }
    std::string logText() const { return qvtest::readFile(home_ / "Documents" / "Quorvane.txt"); }
    // What came after the header, with each line's time stamp and product name cut off.
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        const std::string text = logText().substr(headerSize_);
        const std::string mark = ": Quorvane::";
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t at = text.find(mark, start);
            const std::size_t end = text.find('\n', start);
            // A mark found beyond the line's end belongs to a later line, so this line lacks one.
            // The rest is then returned as a single "unexpected" entry, which makes a test fail
            // with the text in view.
            if (at == std::string::npos || end == std::string::npos || at > end) {
                out.push_back("unexpected: " + text.substr(start));
                break;
            }
            // The mark is 12 characters long: with at = 20 and end = 40, the message is the 8
            // characters from 32 to 39.
            out.push_back(text.substr(at + mark.size(), end - at - mark.size()));
            start = end + 1;
        }
        return out;
    }

    fs::path home_;
    std::string oldHome_;
    std::size_t headerSize_ = 0;
};

TEST_F(PathUtilsLog, FailuresReachTheLogFile) {
    const fs::path dir = qvtest::makeTempDir();
    put(dir / "plain.txt", "x");
    const std::string source = (dir / "plain.txt").string();
    const std::string underFile = (dir / "plain.txt" / "sub").string();
    const std::string missing = (dir / "none").string();
    const std::string noFolder = missing + "/t.txt";
    struct Row {
        const char* label;
        // Stored as a function so that the failing call runs inside the loop, after the existing
        // log lines have been counted.
        std::function<bool()> fails;
        std::string expectedStart; // followed by the platform's reason
    };
    const std::vector<Row> rows = {
        {"createDir below a file", [&] { return qv::createDir(underFile); }, underFile + ": "},
        {"removeFile of a relative part", [] { return qv::removeFile("/a/../b"); },
         "/a/../b: refused"},
        {"copyFile into a missing folder", [&] { return qv::copyFile(source, noFolder); },
         "\t\t#### "},
        {"copyItemToPath into a missing folder",
         [&] { return qv::copyItemToPath(source, noFolder); }, missing + "/"},
        {"moveItemToPath into a missing folder",
         [&] { return qv::moveItemToPath(source, noFolder); }, missing + "/"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const std::size_t before = messages().size();
        EXPECT_FALSE(row.fails());
        const auto lines = messages();
        // Each failure must add exactly one line. The assertion stops the test here because the
        // checks below read the last line.
        ASSERT_EQ(lines.size(), before + 1) << logText();
        EXPECT_EQ(lines.back().substr(0, row.expectedStart.size()), row.expectedStart);
        EXPECT_GE(lines.back().size(), row.expectedStart.size() + 5) << "the reason follows";
    }
    EXPECT_TRUE(fs::exists(source)) << "a failed move keeps its source";
}

TEST_F(PathUtilsLog, NothingIsWrittenWhileLoggingIsOff) {
    const fs::path dir = qvtest::makeTempDir();
    put(dir / "plain.txt", "x");
    // The whole text is compared at the end, so even a changed header would show. The calls must
    // still return false with logging off.
    const std::string before = logText();
    qv::setLogging(false, false);
    EXPECT_FALSE(qv::createDir((dir / "plain.txt" / "sub").string()));
    EXPECT_FALSE(qv::removeFile("/a/../b"));
    EXPECT_FALSE(qv::copyFile((dir / "plain.txt").string(), (dir / "none" / "t").string()));
    EXPECT_EQ(logText(), before);
}

} // namespace
