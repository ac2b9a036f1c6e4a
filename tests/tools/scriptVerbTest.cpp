// qvtool script and qvtool table on a workbook, run as a developer runs them.

#include "platform/core/childProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string kTool = std::string(QV_BIN_DIR) + "/qvtool";

// Cells show as the locale has them: the children get the C locale.
std::string staffCopy(const std::filesystem::path& dir) {
    ::setenv("LC_ALL", "C", 1);
    // The file name is kept because the scripts address the workbook by it. copy_file throws if
    // the target is already there, so call this once for each folder.
    const auto path = dir / "staff.xlsx";
    std::filesystem::copy_file(std::filesystem::path(QV_SOURCE_DIR) / "tests" / "datasource" /
                                   "fixtures" / "staff.xlsx",
                               path);
    return path.string();
}

TEST(ScriptVerb, PrintsTheValueAsJson) {
    const auto dir = qvtest::makeTempDir();
    const std::string book = staffCopy(dir);
    // The same kind of script is given as a file here and as an argument in the other case, to
    // cover both ways in.
    qvtest::writeFile(dir / "names.script",
                      "tell application id \"com.tessivar.workbooks\" to tell workbook "
                      "\"staff.xlsx\" to get sheet names\n");
    // A range comes back as a list of rows, so A1:B2 gives two lists of two cells. The date cell
    // arrives as its displayed text, 02.01.1990. Sheet names form a flat list.
    const struct {
        const char* label;
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {"source",
         {"script", "--open", book,
          "tell application id \"com.tessivar.workbooks\" to tell workbook "
          "\"staff.xlsx\" to tell sheet \"Staff\" to get displayed text of range "
          "\"A1:B2\""},
         "[\n  [\n    \"Name\",\n    \"Born\"\n  ],\n  [\n    \"Ann\",\n    \"02.01.1990\"\n  "
         "]\n]\n"},
        {"file",
         {"script", "--open", book, "-f", (dir / "names.script").string()},
         "[\n  \"Info\",\n  \"Staff\"\n]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto done = plat::runProcess(kTool, c.args);
        ASSERT_TRUE(done);
        EXPECT_EQ(done->exitStatus, 0) << done->standardError;
        // The exact text is compared, so the indentation and the final line break are part of what
        // the verb promises.
        EXPECT_EQ(done->standardOutput, c.out);
    }
}

TEST(ScriptVerb, ReportsTheError) {
    const auto dir = qvtest::makeTempDir();
    // The second script is well formed but runs without --open, so it fails only when the workbook
    // is looked up. The others fail earlier, on the syntax, on the missing argument or on reading
    // the file.
    const struct {
        const char* label;
        std::vector<std::string> args;
        std::string error;
    } cases[] = {
        {"syntax", {"script", "tell me"}, "syntax error"},
        {"workbook not open",
         {"script", "tell application id \"com.tessivar.workbooks\" to tell workbook \"b.xlsx\" "
                    "to get sheet names"},
         "can't get workbook \"b.xlsx\""},
        {"no script", {"script"}, "expected a script"},
        {"unreadable file", {"script", "-f", (dir / "none").string()}, "cannot read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto done = plat::runProcess(kTool, c.args);
        ASSERT_TRUE(done);
        EXPECT_EQ(done->exitStatus, 1);
        // Errors go to standard error only, so a caller reading the output never takes a message
        // for a value.
        EXPECT_TRUE(done->standardOutput.empty());
        EXPECT_NE(done->standardError.find(c.error), std::string::npos) << done->standardError;
    }
}

TEST(TableVerb, ReadsAWorkbookSheet) {
    const auto dir = qvtest::makeTempDir();
    const std::string book = staffCopy(dir);
    const auto done = plat::runProcess(kTool, {"table", book, "--sheet", "Staff"});
    ASSERT_TRUE(done);
    EXPECT_EQ(done->exitStatus, 0) << done->standardError;
    // The values are the displayed text, not the stored numbers: the amount keeps its separator
    // and two decimals, and the zip code its leading zero. This depends on the C locale set by
    // staffCopy.
    for (const char* part :
         {"\"Amount\": \"1,234.50\"", "\"Zip\": \"01234\"", "image1.png", "\"sheet\": \"Staff\""}) {
        EXPECT_NE(done->standardOutput.find(part), std::string::npos) << part;
    }
}

TEST(TableVerb, AWorkbookTheApplicationCannotOpenIsItsAlert) {
    const auto dir = qvtest::makeTempDir();
    ::setenv("LC_ALL", "C", 1);
    // The extension says workbook but the content is plain text, so the failure comes from opening
    // the file and not from finding it.
    qvtest::writeFile(dir / "broken.xlsx", "not a workbook");
    const auto done = plat::runProcess(kTool, {"table", (dir / "broken.xlsx").string()});
    ASSERT_TRUE(done);
    EXPECT_EQ(done->exitStatus, 1);
    EXPECT_TRUE(done->standardOutput.empty());
    // The application's message must reach the user through standard error, with nothing printed
    // as a table.
    EXPECT_NE(done->standardError.find("The spreadsheet application could not open the file."),
              std::string::npos)
        << done->standardError;
}

} // namespace
