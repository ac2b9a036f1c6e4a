/*
 * Exercises writing, copying, moving, walking and reading files against real folders on disk. The
 * tests that touch the disk work in a folder from makeTempDir and share no variables, so none
 * relies on another having run. Content is set up and read back through the test helpers and
 * std::filesystem, which keeps the functions under test from vouching for themselves. After a
 * success or a failure, several tests also compare the folder's full list of names, which shows
 * both a lost item and a leftover one.
 */
#include "platform/core/fileSystem.h"

#include "support/TestEnvironment.h"

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using qvtest::readFile;
using qvtest::writeFile;

// Lists every entry of the folder, hidden ones included, so a temporary file left beside the
// target shows up as an extra name. Sorting is needed because directory_iterator gives entries in
// no specified order.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FileSystem, AtomicWriteReplacesAndLeavesNoTemporary) {
    const fs::path dir = qvtest::makeTempDir();
    const std::string path = (dir / "out.txt").string();
    ASSERT_TRUE(plat::writeFileAtomically(path, "first"));
    ::chmod(path.c_str(), 0640);
    // The second write meets an existing file whose mode was just set to 0640, so a replacement
    // that took default permissions would fail the mode check below.
    ASSERT_TRUE(plat::writeFileAtomically(path, "second"));
    EXPECT_EQ(readFile(path), "second");
    EXPECT_EQ(plat::fileInfo(path)->mode, 0640u) << "an existing file keeps its permissions";
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"out.txt"});

    std::string error;
    // The parent folder does not exist, and the write reports that instead of creating it.
    EXPECT_FALSE(plat::writeFileAtomically((dir / "missing" / "x").string(), "x", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(plat::writeFileAtomically(dir.string(), "x")) << "a folder is not replaced";
    EXPECT_TRUE(fs::is_directory(dir));
}

TEST(FileSystem, CopyKeepsNanosecondTimesAndPermissions) {
    const fs::path dir = qvtest::makeTempDir();
    const std::string source = (dir / "a.bin").string();
    // The explicit length 9 keeps the leading NUL: two control bytes plus the seven of "payload".
    // Without it the string would end at the first byte and be empty.
    writeFile(source, std::string("\0\x01payload", 9));
    ::chmod(source.c_str(), 0751);
    // Seconds and nanoseconds. The last digits are non-zero, so a copy that rounded to
    // microseconds would give 123456000 and fail.
    const plat::FileTime stamp{1600000000, 123456789};
    ASSERT_TRUE(plat::setModificationTime(source, stamp));

    const std::string target = (dir / "b.bin").string();
    // The target exists beforehand, so the copy has to replace both its content and its
    // attributes.
    writeFile(target, "old");
    ASSERT_TRUE(plat::copyItem(source, target));
    EXPECT_EQ(readFile(target), std::string("\0\x01payload", 9));
    EXPECT_EQ(plat::fileInfo(target)->modified, stamp);
    EXPECT_EQ(plat::fileInfo(target)->mode, 0751u);
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"a.bin", "b.bin"}));
}

TEST(FileSystem, FailedCopyLeavesTargetAlone) {
    const fs::path dir = qvtest::makeTempDir();
    const std::string target = (dir / "keep.txt").string();
    writeFile(target, "precious");
    std::string error;
    EXPECT_FALSE(plat::copyItem((dir / "nothing").string(), target, &error));
    EXPECT_EQ(readFile(target), "precious");
    // Source and target are the same path here; clearing the target before reading the source
    // would destroy the only copy.
    EXPECT_FALSE(plat::copyItem(target, target)) << "copying onto itself";
    EXPECT_EQ(readFile(target), "precious");
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"keep.txt"});
}

TEST(FileSystem, CopiesFolderTreesWithLinks) {
    const fs::path dir = qvtest::makeTempDir();
    fs::create_directories(dir / "src" / "sub");
    writeFile(dir / "src" / "sub" / "f", "x");
    fs::create_symlink("sub/f", dir / "src" / "link");
    writeFile(dir / "dst" / "stale", "y");
    ASSERT_TRUE(plat::copyItem((dir / "src").string(), (dir / "dst").string()));
    EXPECT_EQ(readFile(dir / "dst" / "sub" / "f"), "x");
    // Compares the text stored in the link. It must stay the relative "sub/f", which shows the
    // link was copied as a link and not followed.
    EXPECT_EQ(fs::read_symlink(dir / "dst" / "link"), "sub/f");
    EXPECT_FALSE(fs::exists(dir / "dst" / "stale")) << "the old target is replaced whole";
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"dst", "src"}));
}

TEST(FileSystem, MoveReplacesAndRefusesNothingForSameItem) {
    const fs::path dir = qvtest::makeTempDir();
    writeFile(dir / "a", "A");
    writeFile(dir / "b", "B");
    ASSERT_TRUE(plat::moveItem((dir / "a").string(), (dir / "b").string()));
    EXPECT_EQ(readFile(dir / "b"), "A");
    EXPECT_FALSE(fs::exists(dir / "a"));

    // Two spellings of one file: the target must not be removed first.
    ASSERT_TRUE(plat::moveItem((dir / "b").string(), (dir / "." / "b").string()));
    EXPECT_EQ(readFile(dir / "b"), "A");

    fs::create_directories(dir / "d1" / "x");
    fs::create_directories(dir / "d2" / "y");
    // Folders are replaced, not merged: "x" arrives with d1 and the "y" that d2 held is gone.
    ASSERT_TRUE(plat::moveItem((dir / "d1").string(), (dir / "d2").string()));
    EXPECT_TRUE(fs::exists(dir / "d2" / "x"));
    EXPECT_FALSE(fs::exists(dir / "d2" / "y"));
    // A missing source must be noticed before the target is touched, so "b" keeps its content.
    EXPECT_FALSE(plat::moveItem((dir / "none").string(), (dir / "b").string()));
    EXPECT_EQ(readFile(dir / "b"), "A");
}

TEST(FileSystem, WalksInNaturalOrderWithoutEnteringLinks) {
    const fs::path dir = qvtest::makeTempDir();
    fs::create_directories(dir / "f10");
    writeFile(dir / "f2", "");
    writeFile(dir / "f10" / "inner", "");
    // The link points back at the folder being walked, so a walk that entered links would never
    // come to an end.
    fs::create_directory_symlink(dir, dir / "loop");
    std::vector<std::string> seen;
    EXPECT_TRUE(plat::walkFolder(dir.string(), [&](const std::string& rel, const auto&) {
        seen.push_back(rel);
        return plat::WalkStep::kContinue;
    }));
    // Digits compare as numbers, so f2 precedes f10 although plain byte order would put '1' before
    // '2'. A folder is reported before its content, with paths relative to the start.
    EXPECT_EQ(seen, (std::vector<std::string>{"f2", "f10", "f10/inner", "loop"}));

    seen.clear();
    // kStop ends the walk after the first callback, and the false result tells the caller it was
    // cut short.
    EXPECT_FALSE(plat::walkFolder(dir.string(), [&](const std::string& rel, const auto&) {
        seen.push_back(rel);
        return plat::WalkStep::kStop;
    }));
    EXPECT_EQ(seen.size(), 1u);
}

TEST(FileSystem, PathParts) {
    const struct {
        const char* path;
        const char* base;
        const char* folder;
    } cases[] = {
        {"/a/b", "b", "/a"}, {"/a/b/", "b", "/a"}, {"b", "b", "."},
        {"/b", "b", "/"},    {"/", "/", "/"},
    };
    // A trailing slash does not count as a part, a bare name lies in ".", and the root is both its
    // own base and its own folder.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(plat::baseName(c.path), c.base);
        EXPECT_EQ(plat::folderName(c.path), c.folder);
    }
}

TEST(FileSystem, ReadFileRefusesOversizedAndFolders) {
    const fs::path dir = qvtest::makeTempDir();
    writeFile(dir / "f", "12345");
    EXPECT_EQ(plat::readFile((dir / "f").string()), "12345");
    // The file holds five bytes and the limit is four, so the result is nullopt and not a
    // truncated "1234".
    EXPECT_EQ(plat::readFile((dir / "f").string(), nullptr, 4), std::nullopt);
    EXPECT_EQ(plat::readFile(dir.string()), std::nullopt);
}

} // namespace
