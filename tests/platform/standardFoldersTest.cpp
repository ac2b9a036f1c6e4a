/*
 * Checks where the standard folders are looked for and when a private folder is refused. The paths
 * come from environment variables, which the tests replace so that the real home and temporary
 * folders stay out of play. A private folder has to be a real directory, owned by the expected
 * user and closed to others; otherwise the call fails and, if given a string, puts the reason
 * there.
 */
#include "platform/core/standardFolders.h"

#include "support/ScopedEnv.h"
#include "support/TestEnvironment.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

TEST(StandardFolders, FollowTheEnvironment) {
    qvtest::ScopedEnv home("HOME", "/home/someone");
    EXPECT_EQ(plat::documentsFolder(), "/home/someone/Documents");
    {
        qvtest::ScopedEnv config("XDG_CONFIG_HOME", "/cfg/");
        EXPECT_EQ(plat::applicationSupportFolder(), "/cfg");
    }
    {
        // A relative path is ignored as if the variable were unset, which brings in the default
        // below HOME.
        qvtest::ScopedEnv config("XDG_CONFIG_HOME", "relative");
        EXPECT_EQ(plat::applicationSupportFolder(), "/home/someone/.config");
    }
}

TEST(StandardFolders, PrivateTemporaryFolderIsCreated0700) {
    const fs::path root = qvtest::makeTempDir();
    qvtest::ScopedEnv tmp("TMPDIR", root.string());
    std::string error;
    auto folder = plat::privateTemporaryFolder(&error);
    ASSERT_TRUE(folder) << error;
    EXPECT_EQ(*folder, (root / ("quorvane-" + std::to_string(::geteuid()))).string());
    struct stat st {};
    ASSERT_EQ(::stat(folder->c_str(), &st), 0);
    // The mask also covers the set-id and sticky bits, so the mode must be exactly 0700.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    ASSERT_TRUE(plat::privateTemporaryFolder()) << "the second use finds it in order";
    // Our own folder opened to others is not used any more.
    ::chmod(folder->c_str(), 0755);
    EXPECT_FALSE(plat::privateTemporaryFolder(&error));
    EXPECT_NE(error.find("open to other users"), std::string::npos) << error;
}

TEST(StandardFolders, RefusesAFolderSomeoneElseOwnsOrALink) {
    const fs::path root = qvtest::makeTempDir();
    const std::string planted = (root / "planted").string();
    ASSERT_EQ(::mkdir(planted.c_str(), 0777), 0);
    std::string error;
    // Asking for an owner one above the current user makes our own folder look foreign, which
    // needs no root rights.
    EXPECT_FALSE(plat::ensurePrivateFolder(planted, ::geteuid() + 1, &error));
    EXPECT_NE(error.find("owned by"), std::string::npos) << error;

    fs::create_directory_symlink(planted, root / "link");
    EXPECT_FALSE(plat::ensurePrivateFolder((root / "link").string(), ::geteuid()));

    qvtest::writeFile(root / "file", "");
    EXPECT_FALSE(plat::ensurePrivateFolder((root / "file").string(), ::geteuid()));
}

TEST(StandardFolders, PrivateTemporaryFolderRefusesAnotherOwnersFolder) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to hand a folder to another user";
    }
    const fs::path root = qvtest::makeTempDir();
    qvtest::ScopedEnv tmp("TMPDIR", root.string());
    const fs::path planted = root / ("quorvane-" + std::to_string(::geteuid()));
    ASSERT_EQ(::mkdir(planted.c_str(), 0777), 0);
    // The umask trims the mode given to mkdir but not the one given to chmod, and the last check
    // needs exactly 0777.
    ASSERT_EQ(::chmod(planted.c_str(), 0777), 0);
    ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
    std::string error;
    EXPECT_EQ(plat::privateTemporaryFolder(&error), std::nullopt);
    EXPECT_FALSE(error.empty());
    struct stat st {};
    ASSERT_EQ(::stat(planted.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0777u) << "a refused folder is left as it was";
}

} // namespace
