// qvtool version.

#include "platform/core/childProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the version text that qvtool prints, once against a literal and once against the build's
// QV_VERSION, which the host application must print as well.
const std::string kTool = std::string(QV_BIN_DIR) + "/qvtool";

TEST(VersionVerb, PrintsTheVersionAndTakesNoArguments) {
    const auto done = plat::runProcess(kTool, {"version"});
    ASSERT_TRUE(done);
    EXPECT_EQ(done->exitStatus, 0);
    // The version is spelled out here, so this line has to change whenever the project's version
    // does.
    EXPECT_EQ(done->standardOutput, "qvtool 0.1.0\n");

    const auto extra = plat::runProcess(kTool, {"version", "extra"});
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->exitStatus, 1);
    EXPECT_TRUE(extra->standardOutput.empty());
    EXPECT_EQ(extra->standardError, "qvtool version: expects no arguments\n");
}

// One version source: the tool and the host application print the project's version.
TEST(VersionVerb, IsTheVersionQuorvanePrints) {
    const auto tool = plat::runProcess(kTool, {"version"});
    const auto app = plat::runProcess(std::string(QV_BIN_DIR) + "/quorvane", {"--version"});
    ASSERT_TRUE(tool && app);
    ASSERT_EQ(app->exitStatus, 0);
    EXPECT_EQ(tool->standardOutput, "qvtool " QV_VERSION "\n");
    // Compares the start of the output alone, as more text follows the version. The space after it
    // keeps a longer version with the same beginning from matching.
    EXPECT_EQ(app->standardOutput.rfind("quorvane " QV_VERSION " ", 0), 0u) << app->standardOutput;
}

} // namespace
