/*
 * Runs qvtool pdf-copy through the shell and judges it by exit status and by the files it leaves.
 * A readable input must give an output that qpdf accepts. A bad input or an output that cannot be
 * written must give status 1 without creating a file or changing one that is there.
 */
#include "support/TestEnvironment.h"
#include "support/pdfBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Returns the exit status, or -1 if the command did not exit normally, so a crash cannot pass for
// the expected status 1.
int run(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string tool() {
    // The single quotes keep a build path with spaces in one piece, and the trailing space lets
    // callers append arguments directly.
    return "'" + std::string(QV_BIN_DIR) + "/qvtool' pdf-copy ";
}

TEST(PdfCopyVerb, CopiesAReadableFile) {
    const auto dir = qvtest::makeTempDir("pdfcopy");
    const auto in = dir / "in.pdf";
    const auto out = dir / "out.pdf";
    qvtest::writeFile(in, qvtest::onePagePdf("BT /F1 12 Tf 20 100 Td (Copied) Tj ET"));
    ASSERT_EQ(run(tool() + "'" + in.string() + "' '" + out.string() + "'"), 0);
    EXPECT_EQ(run("qpdf --check '" + out.string() + "'"), 0);
    // The first eight bytes are the PDF header, so this fixes the version the copy is written as.
    EXPECT_EQ(qvtest::readFile(out).substr(0, 8), "%PDF-1.7");
}

TEST(PdfCopyVerb, FailsWithoutWritingWhenItCannot) {
    const auto dir = qvtest::makeTempDir("pdfcopy-bad");
    const auto good = dir / "good.pdf";
    qvtest::writeFile(good, qvtest::onePagePdf("BT ET"));
    qvtest::writeFile(dir / "text.pdf", "not a pdf");
    qvtest::writeFile(dir / "keep.pdf", "old");
    struct Row {
        const char* label;
        std::string in;
        std::string out;
    } rows[] = {
        {"missing input", (dir / "none.pdf").string(), (dir / "a.pdf").string()},
        {"not a PDF", (dir / "text.pdf").string(), (dir / "b.pdf").string()},
        {"folder as input", dir.string(), (dir / "c.pdf").string()},
        {"unwritable output", good.string(), (dir / "no" / "such" / "d.pdf").string()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(run(tool() + "'" + row.in + "' '" + row.out + "'"), 1);
        EXPECT_FALSE(std::filesystem::exists(row.out));
    }
    // One path alone is an error too: the output has no default.
    EXPECT_EQ(run(tool() + "'" + good.string() + "'"), 1);
    // A failed read leaves an existing output alone.
    EXPECT_EQ(
        run(tool() + "'" + (dir / "text.pdf").string() + "' '" + (dir / "keep.pdf").string() + "'"),
        1);
    EXPECT_EQ(qvtest::readFile(dir / "keep.pdf"), "old");
}

} // namespace
