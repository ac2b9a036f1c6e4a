// qvtool fill, run as a developer runs it.

#include "host/documentFile.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"
#include "platform/core/childProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

const std::string kTool = std::string(QV_BIN_DIR) + "/qvtool";

// A document with two stories, saved; its file's bytes stay as they are after a fill.
std::string writeTemplate(const std::filesystem::path& dir) {
    // The host keeps its state outside the builder, so it is reset before building and again after
    // saving. Each test then starts from the file alone.
    host::testing::resetHost();
    host::testing::DocBuilder builder(false);
    // "\r" ends a paragraph. The placeholder <<Extra>> has a paragraph to itself, so an empty
    // value can leave an empty line, and the second story holds a placeholder with just a comma.
    builder.pages(1)
        .textFrame({36, 36, 300, 200}, u"Dear <<First>> <<Last>>,\r<<Extra>>\rBye")
        .textFrame({36, 300, 300, 400}, u"City <<,>>");
    const std::string path = (dir / "letter.qvd").string();
    EXPECT_EQ(host::writeDocumentFile(*builder.db(), path), host::kSuccess);
    host::testing::resetHost();
    return path;
}

// Covers a row whose fields all have a value, and checks that filling leaves the saved document as
// it was.
TEST(FillVerb, PrintsEveryStoryFilledFromTheRow) {
    const auto dir = qvtest::makeTempDir();
    const std::string doc = writeTemplate(dir);
    const std::string before = qvtest::readFile(doc);
    const auto data = (dir / "data.csv").string();
    // The first line names the columns and isn't counted, so there are 2 records. Rows count from
    // 0: row 1 is Bo's, not Ann's.
    qvtest::writeFile(data, "First;Last;Extra\nAnn;Lee;\nBo;Kim;x\n");
    const auto done = plat::runProcess(kTool, {"fill", doc, data, "1"});
    ASSERT_TRUE(done);
    EXPECT_EQ(done->exitStatus, 0) << done->standardError;
    const nlohmann::json out = nlohmann::json::parse(done->standardOutput);
    EXPECT_EQ(out["row"], 1);
    EXPECT_EQ(out["records"], 2);
    ASSERT_EQ(out["stories"].size(), 2u);
    // Each story's text ends in "\r", also where the template text had none.
    EXPECT_EQ(out["stories"][0]["text"], "Dear Bo Kim,\rx\rBye\r");
    // The template has a blank before <<,>>, and the filled text has the comma directly after
    // "City".
    EXPECT_EQ(out["stories"][1]["text"], "City,\r");
    EXPECT_EQ(out["stories"][0]["result"], true);
    EXPECT_EQ(out["stories"][1]["result"], true);
    // The whole file is compared byte by byte with the copy read before the run.
    EXPECT_EQ(qvtest::readFile(doc), before);
}

// Ann's Extra is empty, so the paragraph holding just <<Extra>> disappears with its line end:
// "Bye" directly follows the greeting instead of an empty line.
TEST(FillVerb, EmptyLinesAreRemoved) {
    const auto dir = qvtest::makeTempDir();
    const std::string doc = writeTemplate(dir);
    const auto data = (dir / "data.csv").string();
    qvtest::writeFile(data, "First;Last;Extra\nAnn;Lee;\n");
    const auto done = plat::runProcess(kTool, {"fill", doc, data, "0"});
    ASSERT_TRUE(done);
    ASSERT_EQ(done->exitStatus, 0) << done->standardError;
    const nlohmann::json out = nlohmann::json::parse(done->standardOutput);
    EXPECT_EQ(out["stories"][0]["text"], "Dear Ann Lee,\rBye\r");
}

TEST(FillVerb, FailsCleanly) {
    const auto dir = qvtest::makeTempDir();
    const std::string doc = writeTemplate(dir);
    const auto data = (dir / "data.csv").string();
    qvtest::writeFile(data, "First\nAnn\n");
    qvtest::writeFile(dir / "notes.txt", "not a document");
    // In order: no row, a row with a letter before or after the digit, a missing data file, a
    // directory as data file, a missing document and a file that isn't one. Apart from the part
    // under test the arguments are valid.
    const std::vector<std::vector<std::string>> cases = {
        {"fill", doc, data},
        {"fill", doc, data, "x1"},
        {"fill", doc, data, "1x"},
        {"fill", doc, (dir / "missing.csv").string(), "0"},
        {"fill", doc, dir.string(), "0"},
        {"fill", (dir / "missing.qvd").string(), data, "0"},
        {"fill", (dir / "notes.txt").string(), data, "0"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        const auto done = plat::runProcess(kTool, args);
        ASSERT_TRUE(done);
        EXPECT_EQ(done->exitStatus, 1);
        // An error leaves stdout empty, so a caller that parses it never meets half a JSON text.
        EXPECT_TRUE(done->standardOutput.empty());
    }
}

} // namespace
