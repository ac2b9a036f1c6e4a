/*
 * Checks how qvtool treats arguments that begin with a dash, across several verbs. Help requests
 * and unknown options must end with status 1, a fitting message and no new file, while known
 * options and negative numbers must still be accepted. Both tests first create a real PDF with
 * pdf-new, so that the later runs have valid input.
 */
#include "support/TestEnvironment.h"
#include "toolRun.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using tooltest::qvtool;

TEST(VerbOptions, HelpAndUnknownOptionsAreUsageErrorsThatWriteNothing) {
    const auto dir = qvtest::makeTempDir("verb-options");
    const auto in = (dir / "in.pdf").string();
    ASSERT_EQ(qvtool({"pdf-new", in}).status, 0);
    // Some options stand where a path is expected, such as --help as the output of pdf-new. Taken
    // for a path, it would create a file of that name.
    const struct {
        const char* label;
        std::vector<std::string> args;
        const char* errorPart;
    } rows[] = {
        {"help in OUT's place", {"pdf-new", "--help"}, "usage: qvtool pdf-new OUT"},
        {"short help", {"pdf-copy", in, "-h"}, "usage: qvtool pdf-copy"},
        {"unknown long option",
         {"pdf-join", (dir / "j.pdf").string(), in, "--flat"},
         "unknown option --flat"},
        {"unknown short option", {"pdf-copy", "-x", in}, "unknown option -x"},
        {"an option of another verb", {"pdf-new", "--group"}, "unknown option --group"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // From inside the folder, so that a verb taking the option for a path would write there.
        std::string command = "cd '" + dir.string() + "' && '" + tooltest::kTool + "'";
        // Each argument is put in single quotes for the shell, so neither an argument nor the
        // folder's path may contain a single quote itself.
        for (const auto& arg : row.args) {
            command += " '" + arg + "'";
        }
        // Counts the entries directly in the folder. in.pdf is already there, so the count has to
        // stay the same, not be zero.
        const auto before = std::distance(std::filesystem::directory_iterator(dir),
                                          std::filesystem::directory_iterator());
        const auto result = tooltest::run("/bin/sh", {"-c", command});
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find(row.errorPart), std::string::npos) << result.err;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir),
                                std::filesystem::directory_iterator()),
                  before);
    }
}

TEST(VerbOptions, KnownOptionsAndNegativeNumbersStillRun) {
    const auto dir = qvtest::makeTempDir("verb-options-ok");
    const auto in = (dir / "in.pdf").string();
    ASSERT_EQ(qvtool({"pdf-new", in}).status, 0);
    EXPECT_EQ(qvtool({"pdf-join", (dir / "j.pdf").string(), in, in, "--group", "0"}).status, 0);
    // -12.5 starts with a dash like an option but is a number, so it must reach the verb as its
    // value.
    const auto shown = qvtool({"units", "show", "-12.5", "3"});
    EXPECT_EQ(shown.status, 0) << shown.err;
}

} // namespace
