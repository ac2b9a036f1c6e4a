/*
 * Runs qvtool pdf-new through a shell and checks its exit status, the file it writes, and that
 * qpdf accepts that file.
 */
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

int run(const std::string& command) {
    // The paths go into a shell command, so callers quote them. A tool the shell can't find comes
    // back as 127, not as -1.
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    // A child ended by a signal has no exit status and gives -1, which matches neither expected
    // value, 0 or 1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PdfNewVerb, WritesTheNewEmptyDocument) {
    const auto file = qvtest::makeTempDir("pdfnew") / "empty.pdf";
    const std::string tool = std::string(QV_BIN_DIR) + "/qvtool";
    ASSERT_EQ(run("'" + tool + "' pdf-new '" + file.string() + "'"), 0);
    const std::string bytes = qvtest::readFile(file);
    EXPECT_EQ(bytes.size(), 335u);
    EXPECT_EQ(bytes.substr(0, 9), "%PDF-1.3\n");
    EXPECT_EQ(run("qpdf --check '" + file.string() + "'"), 0);
}

TEST(PdfNewVerb, FailsWithoutWritingWhereItCannot) {
    const auto dir = qvtest::makeTempDir("pdfnew-bad");
    const std::string tool = std::string(QV_BIN_DIR) + "/qvtool";
    EXPECT_EQ(run("'" + tool + "' pdf-new '" + (dir / "missing" / "x.pdf").string() + "'"), 1);
    EXPECT_EQ(run("'" + tool + "' pdf-new"), 1);
}

} // namespace
