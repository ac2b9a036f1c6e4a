/*
 * Checks that replacing a file is all or nothing: new bytes gather in a nameless temporary and
 * reach the target only on commit. The tests write through the writer or the one-call helper, then
 * compare the target's content, its permissions and the names in its folder. Failures are provoked
 * by dropping the writer, by a missing folder, by a file-size limit and by killing a child
 * process. The last two run in forked children, so that the limit and the kill do not touch the
 * test program.
 */
#include "platform/core/AtomicFileWriter.h"

#include "platform/core/fileSystem.h"
#include "platform/core/standardFolders.h"
#include "support/TestEnvironment.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Sorted because directory iteration has no defined order, and callers compare whole lists.
std::vector<std::string> namesIn(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
        names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

mode_t modeOf(const fs::path& path) {
    // Starts zeroed, so if stat fails the mode reads as 0, which matches none of the expected
    // values.
    struct stat st {};
    ::stat(path.c_str(), &st);
    // Keeps the permission, set-id and sticky bits and drops the file type.
    return st.st_mode & 07777;
}

// Runs `work` in a child with SIGXFSZ ignored and the file size limited; its exit status.
template <typename Work>
int inChildWithSizeLimit(rlim_t bytes, Work work) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        // By default SIGXFSZ would kill the child at the limit; ignored, it lets the write fail
        // with an error the code can report. The child then leaves by _exit, which skips the exit
        // handlers and buffered output it inherited from the test program.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{bytes, bytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        ::_exit(work() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, which cannot be confused with 0 or 1 from the work
    // itself.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(AtomicFileWriter, StreamsReplacesAndKeepsPermissions) {
    const fs::path dir = qvtest::makeTempDir();
    const fs::path path = dir / "out.pdf";
    qvtest::writeFile(path, "old");
    ::chmod(path.c_str(), 0604);
    plat::AtomicFileWriter out;
    ASSERT_TRUE(out.open(path.string()));
    EXPECT_TRUE(out.write("new "));
    EXPECT_TRUE(out.write("bytes"));
    EXPECT_EQ(qvtest::readFile(path), "old") << "the target is untouched until commit";
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"out.pdf"}) << "the temporary has no name";
    ASSERT_TRUE(out.commit());
    EXPECT_EQ(qvtest::readFile(path), "new bytes");
    EXPECT_EQ(modeOf(path), 0604u);
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"out.pdf"});
}

TEST(AtomicFileWriter, ANewFileGetsTheUmask) {
    const fs::path dir = qvtest::makeTempDir();
    // The umask belongs to the whole process, so it is put back before the assertion, which might
    // leave the test early.
    const mode_t before = ::umask(027);
    const bool written = plat::writeFileAtomically((dir / "new.txt").string(), "x");
    ::umask(before);
    ASSERT_TRUE(written);
    // 0666 without the bits of 027 is 0640.
    EXPECT_EQ(modeOf(dir / "new.txt"), 0640u);
}

// Files in the private temporary folder are not flushed to disk; they are written the same way
// otherwise.
TEST(AtomicFileWriter, ScratchFilesAreWrittenLikeAnyOther) {
    const auto scratch = plat::privateTemporaryFolder();
    ASSERT_TRUE(scratch);
    const fs::path elsewhere = qvtest::makeTempDir();
    const struct {
        const char* label;
        fs::path path;
        bool existed;
    } cases[] = {{"new scratch file", fs::path(*scratch) / "writer-new.pdf", false},
                 {"scratch file replaced", fs::path(*scratch) / "writer-old.pdf", true},
                 {"new file elsewhere", elsewhere / "new.pdf", false},
                 {"file elsewhere replaced", elsewhere / "old.pdf", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path folder = c.path.parent_path();
        if (c.existed) {
            qvtest::writeFile(c.path, "old");
            fs::permissions(c.path, static_cast<fs::perms>(0604));
        }
        // Listed after the old file was made, so a replacement must leave the count as it was and
        // a new file must add exactly one.
        const std::vector<std::string> before = namesIn(folder);
        const mode_t umask = ::umask(027);
        const bool written = plat::writeFileAtomically(c.path.string(), "new bytes");
        ::umask(umask);
        ASSERT_TRUE(written);
        EXPECT_EQ(qvtest::readFile(c.path), "new bytes");
        // A replaced file keeps its 0604 whatever the umask; a new one gets 0640 from it.
        EXPECT_EQ(modeOf(c.path), c.existed ? 0604u : 0640u);
        const std::vector<std::string> after = namesIn(folder);
        EXPECT_EQ(after.size(), before.size() + (c.existed ? 0 : 1)) << "nothing left beside";
        // The scratch folder was not made for this test, so its file is removed here.
        fs::remove(c.path);
    }
}

TEST(AtomicFileWriter, DroppedOrFailedLeavesTheOldFileAndNothingBeside) {
    const fs::path dir = qvtest::makeTempDir();
    const fs::path path = dir / "out.txt";
    qvtest::writeFile(path, "old");
    {
        // The block ends without a commit, so the destructor has to discard the half-written data.
        plat::AtomicFileWriter out;
        ASSERT_TRUE(out.open(path.string()));
        out.write("half");
    }
    EXPECT_EQ(qvtest::readFile(path), "old");
    EXPECT_EQ(namesIn(dir), std::vector<std::string>{"out.txt"});

    std::string error;
    plat::AtomicFileWriter intoNothing;
    EXPECT_FALSE(intoNothing.open((dir / "missing" / "x").string(), &error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
    // A writer whose open failed has nothing to commit and must say so.
    EXPECT_FALSE(intoNothing.commit(&error));
}

// A write past the process's file-size limit is an ordinary error carrying the reason.
TEST(AtomicFileWriter, AFileSizeLimitIsAnErrorWithItsReason) {
    const fs::path dir = qvtest::makeTempDir();
    const fs::path path = dir / "out.bin";
    qvtest::writeFile(path, "old");
    const fs::path reason = dir / "reason.txt";
    // 100000 bytes against a limit of 20000, so the write must fail partway.
    const int status = inChildWithSizeLimit(20000, [&] {
        std::string error;
        const bool written =
            plat::writeFileAtomically(path.string(), std::string(100000, 'x'), &error);
        // The child's memory is its own, so the error text travels to the parent through a file.
        // It is short enough to fit under the limit, which still applies here.
        qvtest::writeFile(reason, error);
        return written;
    });
    // 1 means the write returned false; a crash or a signal would have given -1.
    EXPECT_EQ(status, 1);
    EXPECT_EQ(qvtest::readFile(reason), path.string() + ": File too large");
    EXPECT_EQ(qvtest::readFile(path), "old");
    EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"out.bin", "reason.txt"}));
}

// A writer killed at any point leaves the old file as it was and nothing beside it.
TEST(AtomicFileWriter, AKilledWriterLeavesNothing) {
    const fs::path dir = qvtest::makeTempDir();
    const fs::path path = dir / "out.bin";
    qvtest::writeFile(path, "old");
    // The fixed seed repeats the same delays in each run, though scheduling still varies the exact
    // moment of the kill.
    std::mt19937 random(36);
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const pid_t pid = ::fork();
        if (pid == 0) {
            const std::string block(1 << 16, 'x');
            // Each pass writes 64 blocks of 65536 bytes, 4 MiB, then drops the writer and starts
            // again. The loop has no normal end, so the child cannot run on into the parent's
            // checks.
            for (;;) {
                plat::AtomicFileWriter out;
                if (!out.open(path.string())) {
                    ::_exit(2);
                }
                for (int i = 0; i < 64; ++i) {
                    out.write(block);
                }
                // Never committed: the old file must stay whatever the moment of the kill.
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(pid, SIGKILL);
        // Waiting first makes sure the child is gone and its descriptors are closed before the
        // folder is examined.
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_EQ(qvtest::readFile(path), "old");
        EXPECT_EQ(namesIn(dir), std::vector<std::string>{"out.bin"});
    }
}

} // namespace
