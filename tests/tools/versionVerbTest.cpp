// qvtool version.

#include "platform/core/childProcess.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kTool = std::string(QV_BIN_DIR) + "/qvtool";

TEST(VersionVerb, PrintsTheVersionAndTakesNoArguments) {
    const auto done = plat::runProcess(kTool, {"version"});
    ASSERT_TRUE(done);
    EXPECT_EQ(done->exitStatus, 0);
    EXPECT_EQ(done->standardOutput, "qvtool 0.1.0\n");

    const auto extra = plat::runProcess(kTool, {"version", "extra"});
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->exitStatus, 1);
    EXPECT_TRUE(extra->standardOutput.empty());
    EXPECT_EQ(extra->standardError, "qvtool version: expects no arguments\n");
}

} // namespace
