// qvtool date-string, run as a developer runs it.

#include "platform/core/childProcess.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

const std::string kTool = std::string(QV_BIN_DIR) + "/qvtool";

// qvtool in the locale and in UTC, whatever the test's own environment holds.
std::optional<plat::ProcessResult> dateString(const std::string& locale,
                                              std::vector<std::string> args) {
    // For env the -u options come first, then the assignments, then the command. LC_ALL overrides
    // the other locale variables, and TZ=UTC keeps a timestamp from falling on a neighbouring day.
    std::vector<std::string> all = {"-u",     "LC_TIME",          "-u",  "LANG",
                                    "TZ=UTC", "LC_ALL=" + locale, kTool, "date-string"};
    all.insert(all.end(), args.begin(), args.end());
    return plat::runProcess("/usr/bin/env", all);
}

TEST(DateStringVerb, PrintsTheStyle) {
    struct Case {
        const char* locale;
        std::vector<std::string> args;
        int status;
        std::string out;
    };
    // 1735819200 is noon of 2 January 2025 in UTC. The style "none" still prints the line end,
    // while an unknown style, a number with trailing letters or no style at all fails without
    // output.
    const Case cases[] = {
        {"de_DE.UTF-8", {"long", "1735819200"}, 0, "2. Januar 2025\n"},
        {"en_US.UTF-8", {"medium", "1735819200"}, 0, "Jan 2, 2025\n"},
        {"en_US.UTF-8", {"none", "1735819200"}, 0, "\n"},
        {"en_US.UTF-8", {"tiny", "0"}, 1, ""},
        {"en_US.UTF-8", {"short", "12abc"}, 1, ""},
        {"en_US.UTF-8", {}, 1, ""},
    };
    for (const Case& c : cases) {
        // front() on an empty vector is undefined, so the case without arguments gets a label of
        // its own.
        SCOPED_TRACE(c.args.empty() ? "no style" : c.args.front());
        const auto done = dateString(c.locale, c.args);
        ASSERT_TRUE(done);
        EXPECT_EQ(done->exitStatus, c.status) << done->standardError;
        EXPECT_EQ(done->standardOutput, c.out);
    }
    // Without a timestamp the text changes from day to day, so only its length is checked.
    const auto today = dateString("en_US.UTF-8", {"full"});
    ASSERT_TRUE(today);
    EXPECT_EQ(today->exitStatus, 0);
    EXPECT_GT(today->standardOutput.size(), 10u);
}

} // namespace
