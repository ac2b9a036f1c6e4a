/*
 * Runs qvtool's decode verb through the shell and checks its exit code together with the text it
 * prints, for a readable file, a missing file and a missing argument.
 */
#include "support/TestEnvironment.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <sys/wait.h>

namespace {

// Runs qvtool with the arguments (paths from the test only, quoted), capturing stdout.
int runTool(const std::string& args, const std::filesystem::path& out) {
    // stderr is redirected after stdout, so error messages land in the same file and can be
    // searched there.
    const std::string command =
        std::string("'") + QV_BIN_DIR + "/qvtool' " + args + " >'" + out.string() + "' 2>&1";
    const int status = std::system(command.c_str());
    // A tool ended by a signal has no exit code and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(DecodeVerb, PrintsTheDecodedTextOrFailsCleanly) {
    const auto dir = qvtest::makeTempDir();
    // Byte 8A is "ä" in Mac Roman, expected back as UTF-8 C3 A4. The literal is split because "B"
    // would otherwise be read as part of the hex escape.
    qvtest::writeFile(dir / "mac.txt", "A\x8A"
                                       "B");
    EXPECT_EQ(runTool("decode '" + (dir / "mac.txt").string() + "'", dir / "out"), 0);
    EXPECT_EQ(qvtest::readFile(dir / "out"), "A\xC3\xA4"
                                             "B");

    EXPECT_EQ(runTool("decode '" + (dir / "missing").string() + "'", dir / "out"), 1);
    EXPECT_NE(qvtest::readFile(dir / "out").find("cannot read"), std::string::npos);
    EXPECT_EQ(runTool("decode", dir / "out"), 1);
}

} // namespace
