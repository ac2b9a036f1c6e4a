// qvtool quote-tsv, run as a developer runs it.

#include "platform/core/childProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kTool = std::string(QV_BIN_DIR) + "/qvtool";

TEST(QuoteTsvVerb, QuotesOrRefuses) {
    const auto dir = qvtest::makeTempDir();
    struct Case {
        const char* label;
        std::string text;
        int status;
        std::string out;
    };
    // In the first case rows ending in \r\n or \n are joined with a single \r, and the empty line
    // at the end is dropped. The cell a"b is wrapped in quotes with its own quote doubled. In the
    // last case a row of three cells under a header of two is refused.
    const Case cases[] = {
        {"quoted cell", "h1\th2\r\nx\ta\"b\n\n", 0, "h1\th2\rx\t\"a\"\"b\""},
        {"a lone header", "h1\th2", 0, "h1\th2"},
        {"cell counts differ", "h1\th2\na\tb\tc\n", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto path = (dir / "in.tsv").string();
        qvtest::writeFile(path, c.text);
        const auto done = plat::runProcess(kTool, {"quote-tsv", path});
        ASSERT_TRUE(done);
        EXPECT_EQ(done->exitStatus, c.status);
        // Compared for refusals too, where nothing may be printed.
        EXPECT_EQ(done->standardOutput, c.out);
        if (c.status != 0) {
            EXPECT_EQ(done->standardError, "qvtool quote-tsv: cell counts differ\n");
        }
    }
    const auto missing = plat::runProcess(kTool, {"quote-tsv", (dir / "none.tsv").string()});
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->exitStatus, 1);
}

} // namespace
