// qvtool units parse / show.

#include "platform/core/childProcess.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs the units verb of the built qvtool as a child process and checks what it prints. One table
// pairs argument lists with the exact output, the other lists arguments that must be refused.
// Units are passed as numeric codes, and parse turns a typed text into points while show goes the
// other way.
const std::string kTool = std::string(QV_BIN_DIR) + "/qvtool";

TEST(UnitsVerb, ParsesAndShowsAsTheFieldsDo) {
    // With code 3, 10+2,5 is 12.5 mm, and 12.5 / 25.4 * 72 = 35.43307 points; showing 100 points
    // gives 100 / 72 * 25.4 = 35.27778. A unit in the text beats the code, so 2pt stays 2. The
    // result 3 for 3-1-1 is that of 3-(1-1); from left to right it would be 1. Code 0 prints no
    // suffix even when one is asked for.
    const struct {
        std::vector<std::string> args;
        std::string output;
    } cases[] = {
        {{"units", "parse", "1,5", "2"}, "108\n"},
        {{"units", "parse", "10+2,5", "3"}, "35.43307\n"},
        {{"units", "parse", "2pt", "3"}, "2\n"},
        {{"units", "parse", "3-1-1", "1"}, "3\n"},
        {{"units", "show", "100", "3"}, "35.27778\n"},
        {{"units", "show", "1.5", "1", "--fixed", "--suffix"}, "1.5 pts\n"},
        {{"units", "show", "10", "3", "--fixed", "--suffix"}, "3.53 mm\n"},
        {{"units", "show", "100", "0", "--fixed", "--suffix"}, "100\n"},
        {{"units", "show", "100", "0", "--digits", "0"}, "100\n"},
        {{"units", "show", "0.5", "6", "--digits", "2"}, "50\n"},
    };
    for (const auto& c : cases) {
        // Reads four arguments, so a new row needs at least that many.
        SCOPED_TRACE(c.args[1] + " " + c.args[2] + " " + c.args[3]);
        const auto done = plat::runProcess(kTool, c.args);
        ASSERT_TRUE(done);
        EXPECT_EQ(done->exitStatus, 0) << done->standardError;
        EXPECT_EQ(done->standardOutput, c.output);
    }
}

TEST(UnitsVerb, BadArgumentsAreErrors) {
    // --fixed excludes --digits, and --suffix is refused without --fixed. A unit must be given as
    // its code, so mm is no valid argument.
    const std::vector<std::vector<std::string>> cases = {
        {"units"},
        {"units", "parse", "1"},
        {"units", "parse", "1", "mm"},
        {"units", "show", "abc", "1"},
        {"units", "show", "1", "1", "--digits", "2", "--fixed"},
        {"units", "show", "1", "1", "--suffix"},
        {"units", "convert", "1", "1"},
    };
    for (const auto& args : cases) {
        // The first case has a single argument, so args[1] may not be read there.
        SCOPED_TRACE(args.size() > 1 ? args[1] : args[0]);
        const auto done = plat::runProcess(kTool, args);
        ASSERT_TRUE(done);
        EXPECT_EQ(done->exitStatus, 1);
        EXPECT_TRUE(done->standardOutput.empty());
        // rfind with position 0 can match at the very start alone, which makes this a test for the
        // prefix.
        EXPECT_EQ(done->standardError.rfind("qvtool units: ", 0), 0u) << done->standardError;
    }
}

} // namespace
