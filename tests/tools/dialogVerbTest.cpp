// qvtool dialog.

#include "platform/core/childProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

const std::string kTool = std::string(QV_BIN_DIR) + "/qvtool";

// Each test gets a fresh directory holding Ask.nib, a panel with a text field of tag 3 and two
// buttons of tags 1 and 2. The scripts address the controls by these tags.
class DialogVerb : public ::testing::Test {
protected:
    void SetUp() override {
        dir = qvtest::makeTempDir();
        std::ofstream(dir / "Ask.nib")
            << R"(<nib version="1"><panel outlet="_panel" title="Ask"><textField tag="3" text="a"/>)"
            << R"(<button tag="1" title="ok"/><button tag="2" title="cancel"/></panel></nib>)";
    }
    // Writes the text and returns the full path, so a call can stand inside an argument list: the
    // stream is closed, and the file complete, before the process starts.
    std::string file(const std::string& name, const std::string& text) {
        std::ofstream(dir / name) << text;
        return (dir / name).string();
    }
    std::filesystem::path dir;
};

// The first script types into field 3 and clicks button 1, which gives result 1. Escape gives
// result 2 without any click.
TEST_F(DialogVerb, RunsTheDialogUnderTheScript) {
    const struct {
        const char* label;
        std::string script;
        std::string lastLines;
    } cases[] = {
        {"typed and OK", "text 3 hello\nclick 1\n",
         "window \"Ask\" 3=\"hello\" 1=\"\" 2=\"\" -> 1\nresult 1\n"},
        {"Escape", "key escape\n", "-> -1001\nresult 2\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto done = plat::runProcess(
            kTool, {"dialog", (dir / "Ask.nib").string(), "--script", file("s.txt", c.script)});
        ASSERT_TRUE(done);
        EXPECT_EQ(done->exitStatus, 0) << done->standardError;
        const std::string& out = done->standardOutput;
        // This must stop the test on short output, because the subtraction in the next line would
        // wrap around. Only the end is compared, so the tool may print other lines before it.
        ASSERT_GE(out.size(), c.lastLines.size());
        EXPECT_EQ(out.substr(out.size() - c.lastLines.size()), c.lastLines) << out;
    }
}

TEST_F(DialogVerb, ProgressRunAndAMissingNib) {
    const auto progress = plat::runProcess(
        kTool,
        {"dialog", std::string(QV_SOURCE_DIR) + "/resources/nibs/Progress.nib", "--progress", "3"});
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->exitStatus, 0) << progress->standardError;
    EXPECT_NE(progress->standardOutput.find("result 1\n"), std::string::npos);

    // A nib that can't be loaded is no failure of the tool: it shows an alert, reports result 2
    // and still exits with 0.
    const auto missing = plat::runProcess(kTool, {"dialog", (dir / "None.nib").string()});
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->exitStatus, 0);
    // qvtool loads the English string table: the alert shows its text for the key.
    EXPECT_NE(missing->standardOutput.find(
                  "alert [Error loading nib: %@]: Error loading the dialog \"None\"."),
              std::string::npos)
        << missing->standardOutput;
    EXPECT_NE(missing->standardOutput.find("result 2\n"), std::string::npos);

    // "jump" is no command the script reader accepts. This ends with 1, and rfind with position 0
    // checks that the message starts with the given prefix.
    const auto badScript = plat::runProcess(
        kTool, {"dialog", (dir / "Ask.nib").string(), "--script", file("bad.txt", "jump 3\n")});
    ASSERT_TRUE(badScript);
    EXPECT_EQ(badScript->exitStatus, 1);
    EXPECT_EQ(badScript->standardError.rfind("qvtool dialog: script ", 0), 0u);
    // The nib is valid here, so the negative count alone causes the failure.
    const auto badCount =
        plat::runProcess(kTool, {"dialog", (dir / "Ask.nib").string(), "--progress", "-1"});
    ASSERT_TRUE(badCount);
    EXPECT_EQ(badCount->exitStatus, 1);
}

} // namespace
