// qvtool table, run as a developer runs it.

#include "platform/core/childProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

const std::string kTool = std::string(QV_BIN_DIR) + "/qvtool";

TEST(TableVerb, PrintsColumnsRecordsAndMismatch) {
    const auto dir = qvtest::makeTempDir();
    const auto path = (dir / "data.csv").string();
    qvtest::writeFile(path, "\xEF\xBB\xBFName;Ort;Name\n\"M\xC3\xBCller\";K\xC3\xB6ln;B\nx\n");
    const auto done = plat::runProcess(kTool, {"table", path, "--sheet", "S"});
    ASSERT_TRUE(done);
    EXPECT_EQ(done->exitStatus, 0);
    EXPECT_EQ(done->standardOutput, R"({
  "columns": [
    "Name",
    "Ort",
    "Name"
  ],
  "records": [
    {
      "Name": "B",
      "Ort": "Köln"
    },
    {
      "Name": "",
      "Ort": ""
    }
  ],
  "numColsMismatch": true,
  "sheet": "S"
}
)");
}

TEST(TableVerb, FailsCleanly) {
    const auto dir = qvtest::makeTempDir();
    const std::vector<std::vector<std::string>> cases = {
        {"table", (dir / "missing.csv").string()},
        {"table"},
        {"table", (dir / "x.csv").string(), "--sheet"},
        {"table", dir.string()},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.size());
        const auto done = plat::runProcess(kTool, args);
        ASSERT_TRUE(done);
        EXPECT_EQ(done->exitStatus, 1);
        EXPECT_TRUE(done->standardOutput.empty());
    }
}

TEST(TableVerb, AFileThatCannotBeReadIsAnError) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    const auto dir = qvtest::makeTempDir();
    const auto path = dir / "locked.csv";
    qvtest::writeFile(path, "a,b\n1,2\n");
    std::filesystem::permissions(path, std::filesystem::perms::none);
    const auto done = plat::runProcess(kTool, {"table", path.string()});
    ASSERT_TRUE(done);
    EXPECT_EQ(done->exitStatus, 1);
    EXPECT_TRUE(done->standardOutput.empty());
    EXPECT_NE(done->standardError.find("cannot read"), std::string::npos);
}

} // namespace
