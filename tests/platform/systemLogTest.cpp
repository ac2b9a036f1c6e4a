/*
 * Checks both ways out of the system log: an installed sink and the standard error stream. The
 * first test collects messages in a vector, and the second points descriptor 2 at a file and reads
 * that file back. Both send text with percent signs, which would come out changed if a message
 * were ever used as a format string.
 */
#include "platform/core/systemLog.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "support/TestEnvironment.h"

namespace {

TEST(SystemLog, SinkTakesMessagesUnchanged) {
    std::vector<std::string> seen;
    auto previous =
        plat::setSystemLogSinkForTesting([&](std::string_view m) { seen.emplace_back(m); });
    plat::systemLog("ARC: YES");
    plat::systemLog("100% %s %@");
    // The sink refers to the local vector, so it has to be replaced before the test returns.
    plat::setSystemLogSinkForTesting(std::move(previous));
    EXPECT_EQ(seen, (std::vector<std::string>{"ARC: YES", "100% %s %@"}));
}

TEST(SystemLog, StandardErrorLineEndsWithTheMessage) {
    const auto file = qvtest::makeTempDir("syslog") / "stderr.txt";
    // Keeps a second descriptor for the real standard error, so that it can be put back before the
    // checks report anything.
    const int saved = ::dup(STDERR_FILENO);
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
    plat::setSystemLogTarget(plat::SystemLogTarget::kStandardError);
    plat::systemLog("page 3 exported %d");
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    const std::string text = qvtest::readFile(file);
    const std::string tail = "] page 3 exported %d\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // The first newline is also the last character, so the call wrote exactly one line.
    EXPECT_EQ(text.find('\n'), text.size() - 1);
}

} // namespace
