/*
 * Runs the built command-line program as a separate process and judges it by its exit code, its
 * standard output and the files it leaves. The fixture writes a small two-page document into a
 * fresh temporary folder, and the tests pass its quoted path to the helper below, which puts the
 * program's path in front. Exported PDFs are then examined with qpdf, pdftotext and pdfimages, so
 * those tools have to be installed where the tests run.
 */
#include "HostFixture.h"
#include "helpers/testFiles.h"
#include "host/documentFile.h"
#include "host/testing/DocBuilder.h"

namespace {

using namespace host;
namespace ht = host::testing;
namespace fs = std::filesystem;

// The executable with its arguments (quoted by the caller); exit code and standard output.
hosttest::ToolResult quorvane(const std::string& args) {
    return hosttest::runTool(hosttest::quoted(fs::path(QV_BIN_DIR) / "quorvane") + " " + args);
}

class QuorvaneAppTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        ht::DocBuilder b(false);
        b.pages(2).graphicFrame({10, 10, 50, 50}).textFrame({36, 100, 300, 200}, u"Grüße");
        // The space in the file name makes a path passed without quotes fall apart into two
        // arguments.
        doc = dir / "two pages.qvdoc";
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs the
        // program on a missing file.
        ASSERT_EQ(writeDocumentFile(*b.db(), doc.string()), kSuccess);
    }
    fs::path dir = qvtest::makeTempDir("app");
    fs::path doc;
};

TEST_F(QuorvaneAppTest, ExportsADocumentWithAPresetAndARange) {
    const fs::path out = dir / "out.pdf";
    // The range is a list in output order and may repeat a page: '1,2,1' on two pages gives three.
    const auto r = quorvane("export " + hosttest::quoted(doc) +
                            " --preset '[Print]' --range '1,2,1' -o " + hosttest::quoted(out));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(hosttest::pdfPageCount(out), 3);
    EXPECT_EQ(hosttest::runTool("qpdf --check " + hosttest::quoted(out)).exitCode, 0);
    // All pages without a range.
    ASSERT_EQ(quorvane("export " + hosttest::quoted(doc) + " --preset '[Screen]' -o " +
                       hosttest::quoted(out))
                  .exitCode,
              0);
    // Same output path as before, so a count of 2 instead of 3 also shows that the earlier PDF was
    // replaced.
    EXPECT_EQ(hosttest::pdfPageCount(out), 2);
}

TEST_F(QuorvaneAppTest, TheLetterExampleExportsWithTextAndImages) {
    const fs::path out = dir / "letter.pdf";
    const fs::path letter = fs::path(QV_SOURCE_DIR) / "examples" / "letter" / "letter.qvdoc";
    ASSERT_EQ(quorvane("export " + hosttest::quoted(letter) + " --preset '[Print]' -o " +
                       hosttest::quoted(out))
                  .exitCode,
              0);
    EXPECT_EQ(hosttest::pdfPageCount(out), 1);
    const std::string text = hosttest::runTool("pdftotext " + hosttest::quoted(out) + " -").out;
    EXPECT_NE(text.find("<<Vorname>>"), std::string::npos) << text;
    EXPECT_NE(text.find("Mit freundlichen Grüßen"), std::string::npos) << text;
    const std::string images = hosttest::runTool("pdfimages -list " + hosttest::quoted(out)).out;
    EXPECT_NE(images.find(" image "), std::string::npos) << images; // the logo
}

// Exit code 1 stands for a well-formed command that could not be carried out, 2 for a command line
// that is itself incomplete or unknown. Preset names are case-sensitive, hence '[print]' fails,
// and page 3 lies past the two-page document.
TEST_F(QuorvaneAppTest, FailuresGiveExitCodesAndNoOutput) {
    const fs::path out = dir / "none.pdf";
    const std::string o = " -o " + hosttest::quoted(out);
    const struct {
        const char* label;
        std::string args;
        int exitCode;
    } cases[] = {
        {"unknown preset", "export " + hosttest::quoted(doc) + " --preset '[print]'" + o, 1},
        {"missing document",
         "export " + hosttest::quoted(dir / "x.qvdoc") + " --preset '[Print]'" + o, 1},
        {"page out of range",
         "export " + hosttest::quoted(doc) + " --preset '[Print]' --range 3" + o, 1},
        {"no output given", "export " + hosttest::quoted(doc) + " --preset '[Print]'", 2},
        {"unknown verb", "print " + hosttest::quoted(doc), 2},
        {"no verb", "", 2},
        {"not a document", "dump " + hosttest::quoted(dir), 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto r = quorvane(c.args);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.out, ""); // errors go to standard error
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(QuorvaneAppTest, DumpPrintsTheModelAndVersionAndHelpSucceed) {
    const auto dump = quorvane("dump " + hosttest::quoted(doc));
    EXPECT_EQ(dump.exitCode, 0);
    // rfind with position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(dump.out.rfind("database root=", 0), 0u) << dump.out;
    EXPECT_EQ(quorvane("open " + hosttest::quoted(doc)).out, dump.out);
    const auto version = quorvane("--version");
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("quorvane ", 0), 0u);
    const auto help = quorvane("--help");
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("export"), std::string::npos);
}

} // namespace
