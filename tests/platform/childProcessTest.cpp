/*
 * Runs a real helper program to check how child processes are started, fed, limited and reaped.
 * runProcess waits and returns the collected output with the way the child ended, or nothing if
 * the program could not start. spawnDetached returns at once with a process id, which the caller
 * then has to poll with reapDetached.
 */
#include "platform/core/childProcess.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

const std::string kHelper = QV_BIN_DIR "/qvtest_proc_helper";

// Expects a NUL after each argument, the last one included; bytes after the final NUL would be
// dropped. An empty argument gives an empty part.
std::vector<std::string> splitNul(const std::string& bytes) {
    std::vector<std::string> parts;
    std::string current;
    for (char c : bytes) {
        if (c == '\0') {
            parts.push_back(current);
            current.clear();
        } else {
            current += c;
        }
    }
    return parts;
}

TEST(ChildProcess, ArgumentsArriveUnchanged) {
    const std::vector<std::string> args = {
        "two words", "\"double\"", "'single'",  "a;b", "-x",          "--",          "$HOME",
        "`id`",      "",           "tab\there", "*",   "line\nbreak", "back\\slash", "\xC3\xA4"};
    // The first word selects the helper's mode and is not echoed back, so only args is compared.
    std::vector<std::string> call = {"args"};
    call.insert(call.end(), args.begin(), args.end());
    const auto result = plat::runProcess(kHelper, call);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->succeeded());
    EXPECT_EQ(splitNul(result->standardOutput), args);
}

TEST(ChildProcess, LargeOutputOnBothStreamsArrivesWhole) {
    // Both amounts are larger than a pipe usually holds. Reading one stream to its end before the
    // other could leave parent and child waiting for each other.
    const auto result = plat::runProcess(kHelper, {"flood", "1048576", "262144"});
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->succeeded());
    ASSERT_EQ(result->standardOutput.size(), 1048576u);
    EXPECT_EQ(result->standardError.size(), 262144u);
    // The pattern proves the bytes came in order, not merely in number.
    for (std::size_t i = 0; i < result->standardOutput.size(); i += 4093) {
        // The letters restart every 4096 bytes. Steps of 4093 shift the position in the block by
        // three each time: i = 4093 gives 4093 % 26 = 11, an 'l', and i = 8186 gives 4090 % 26 =
        // 8, an 'i'.
        ASSERT_EQ(result->standardOutput[i], static_cast<char>('a' + (i % 4096) % 26)) << i;
    }
}

TEST(ChildProcess, ChildInheritsNoDescriptorAboveTwo) {
    // Opened without close-on-exec on purpose: the runner must still keep it from the child.
    const int leaky = ::open("/dev/null", O_RDONLY);
    // Below 3 it would be one of the standard streams, and the check would prove nothing.
    ASSERT_GE(leaky, 3);
    const auto result = plat::runProcess(kHelper, {"fds"});
    ::close(leaky);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->standardOutput, "");
}

TEST(ChildProcess, StandardInputIsEmpty) {
    const auto result = plat::runProcess(kHelper, {"stdin"});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->standardOutput, "0");
}

TEST(ChildProcess, ProgramThatCannotStartGivesNothing) {
    const struct {
        const char* label;
        std::string program;
    } cases[] = {
        {"missing file", "/nonexistent/program"},
        {"a folder", "/tmp"},
        {"not executable", QV_SOURCE_DIR "/CMakeLists.txt"},
        {"empty path", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A program that cannot start gives no result at all, which keeps it apart from one that
        // ran and returned an error status.
        EXPECT_FALSE(plat::runProcess(c.program, {}));
    }
}

TEST(ChildProcess, ExitStatusIsReturned) {
    const auto result = plat::runProcess(kHelper, {"exit", "7"});
    ASSERT_TRUE(result);
    EXPECT_EQ(result->exitStatus, 7);
    EXPECT_EQ(result->termSignal, 0);
    EXPECT_EQ(result->standardError, "bye");
    // A normal end with a status other than 0 is still not a success.
    EXPECT_FALSE(result->succeeded());
}

TEST(ChildProcess, ChildPastTheLimitIsKilled) {
    plat::ProcessLimits limits;
    limits.timeLimit = std::chrono::milliseconds(200);
    const auto start = std::chrono::steady_clock::now();
    const auto result = plat::runProcess(kHelper, {"sleep", "30"}, limits);
    const auto took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->timedOut);
    // The result is present although the child was killed; timedOut and the signal tell what
    // happened.
    EXPECT_EQ(result->termSignal, SIGKILL);
    EXPECT_EQ(result->standardOutput, "");
    // Far above the limit of 200 ms to allow for a slow machine, but well below the 30 seconds the
    // child would sleep.
    EXPECT_LT(took, std::chrono::seconds(10));
}

TEST(ChildProcess, OutputBeyondTheLimitStopsTheChild) {
    plat::ProcessLimits limits;
    limits.maxOutputBytes = 100000;
    const auto result = plat::runProcess(kHelper, {"flood", "10000000", "0"}, limits);
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->outputTooLarge);
    // The output is cut at exactly the limit, and the part up to there is kept.
    EXPECT_EQ(result->standardOutput.size(), 100000u);
    EXPECT_FALSE(result->succeeded());
}

TEST(ChildProcess, DetachedChildIsReaped) {
    const auto pid = plat::spawnDetached({kHelper, "exit", "0"});
    ASSERT_TRUE(pid);
    bool ended = false;
    // Polls for about five seconds and stops at the first success, so the process is not reaped
    // twice.
    for (int i = 0; i < 500 && !ended; ++i) {
        ended = plat::reapDetached(*pid);
        if (!ended) {
            ::usleep(10000);
        }
    }
    EXPECT_TRUE(ended);
    EXPECT_FALSE(plat::spawnDetached({"/nonexistent/program"}));
    EXPECT_FALSE(plat::spawnDetached({}));
}

TEST(ChildProcess, FindExecutableSearchesOnlyAbsolutePathEntries) {
    EXPECT_TRUE(plat::findExecutable("sh"));
    EXPECT_FALSE(plat::findExecutable("no-such-program-here"));
    // A name with a slash is refused and not looked up relative to a folder.
    EXPECT_FALSE(plat::findExecutable("bin/sh"));
    EXPECT_FALSE(plat::findExecutable(""));
}

} // namespace
