/*
 * Drives the PDF editing and imaging verbs of qvtool through the shell and inspects the results
 * with outside programs such as qpdf, pdfinfo and pdftotext. The inputs are small PDFs built in
 * memory, an ink fixture and short PostScript programs, written to a temporary folder per test.
 * Commands that must fail are checked for status 1, and mostly also for leaving no output file.
 */
#include "support/TestEnvironment.h"
#include "support/pdfBuilder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

// The redirections are appended to the end of the command, so in a pipeline they would silence
// just the last program. An abnormal end gives -1.
int run(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Returns what the command wrote to standard output. The exit status is dropped when the pipe is
// closed, so tests that care about it use run(). If popen fails, the loop is skipped and the
// result is empty.
std::string output(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>/dev/null").c_str(), "r"),
                                               pclose);
    char buffer[4096];
    std::size_t n = 0;
    while (pipe && (n = fread(buffer, 1, sizeof buffer, pipe.get())) > 0) {
        out.append(buffer, n);
    }
    return out;
}

std::string tool(const std::string& verb) {
    return "'" + std::string(QV_BIN_DIR) + "/qvtool' " + verb + " ";
}

// Ends in a space so that paths and options can be chained. A further argument can follow
// directly, as in quoted(file) + "2".
std::string quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "' ";
}

const std::string kInk = std::string(QV_SOURCE_DIR) + "/tests/pdf/fixtures/ink.pdf";

// Objects are numbered by their place in the list, starting at 1: the pages are 3 to 5, their
// contents 6, 8 and 9, and the shared font is 7. Inserting an object shifts the numbers after it,
// and the references must follow. The pages show A, B and C and inherit a 200 by 100 box; the
// third also has a colour space.
std::string threePages() {
    return qvtest::buildPdf(
        {"<</Type /Catalog /Pages 2 0 R>>",
         "<</Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 200 100]>>",
         "<</Type /Page /Parent 2 0 R /Contents 6 0 R /Resources <</Font <</F1 7 0 R>>>>>>",
         "<</Type /Page /Parent 2 0 R /Contents 8 0 R /Resources <</Font <</F1 7 0 R>>>>>>",
         "<</Type /Page /Parent 2 0 R /Contents 9 0 R /Resources <</Font <</F1 7 0 R>> "
         "/ColorSpace <</CS0 /DeviceRGB>>>>>>",
         qvtest::pdfStream("", "BT /F1 12 Tf 10 50 Td (A) Tj ET"),
         "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>",
         qvtest::pdfStream("", "BT /F1 12 Tf 10 50 Td (B) Tj ET"),
         qvtest::pdfStream("", "BT /F1 12 Tf 10 50 Td (C) Tj ET")},
        "/Root 1 0 R");
}

TEST(PdfEditVerb, EditsInTheOrderGivenAndRefusesBadArguments) {
    const auto dir = qvtest::makeTempDir("pdfedit");
    qvtest::writeFile(dir / "in.pdf", threePages());
    const auto out = dir / "out.pdf";
    // The order of the options decides the result. A B C loses its last page, A B is scaled to 100
    // by 50, two pages go in at the front, and the reversal gives B, A and the two new pages. That
    // makes four pages with B first; reversing before the insertion would leave a new page in
    // front.
    ASSERT_EQ(run(tool("pdf-edit") + quoted(dir / "in.pdf") + quoted(out) +
                  "--delete-last --scale 0.5 --add-pages 2 --at 0 --reverse"),
              0);
    EXPECT_EQ(run("qpdf --check " + quoted(out)), 0);
    EXPECT_EQ(output("pdfinfo " + quoted(out) + "| grep -E '^(Pages|Page size)'"),
              "Pages:           4\nPage size:       100 x 50 pts\n");
    EXPECT_EQ(output("pdftotext -f 1 -l 1 " + quoted(out) + "- | tr -d '\\n\\f '"), "B");

    // Each of these must be refused before anything is written. --scale and --scale-xy are both
    // valid alone, but not together.
    struct Row {
        const char* label;
        std::string arguments;
    } rows[] = {
        {"two scales", "--scale 2 --scale-xy 1 2"},
        {"unknown option", "--twist"},
        {"missing value", "--scale"},
        {"bad number", "--scale x"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const auto target = dir / "bad.pdf";
        EXPECT_EQ(run(tool("pdf-edit") + quoted(dir / "in.pdf") + quoted(target) + row.arguments),
                  1);
        EXPECT_FALSE(std::filesystem::exists(target));
    }
    EXPECT_EQ(run(tool("pdf-edit") + quoted(dir / "none.pdf") + quoted(dir / "bad.pdf")), 1);
}

TEST(PdfImagingVerbs, InkJpegColourSpacesSampleAndPostScript) {
    const auto dir = qvtest::makeTempDir("imagingverbs");
    EXPECT_EQ(output(tool("pdf-ink") + "'" + kInk + "'"), "MYK\n");
    EXPECT_EQ(output(tool("pdf-ink") + "'" + kInk + "' 1"), "MYK\n");
    EXPECT_EQ(run(tool("pdf-ink") + quoted(dir / "none.pdf")), 1);

    // Page numbers on the command line start at 0. The fixture is drawn from page 0 here, while
    // page 2 is out of range and must leave no file.
    ASSERT_EQ(run(tool("pdf-jpeg") + "'" + kInk + "' 0 " + quoted(dir / "p.jpg")), 0);
    EXPECT_NE(output("file " + quoted(dir / "p.jpg")).find("100x50"), std::string::npos);
    EXPECT_EQ(run(tool("pdf-jpeg") + "'" + kInk + "' 2 " + quoted(dir / "q.jpg")), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "q.jpg"));

    qvtest::writeFile(dir / "three.pdf", threePages());
    // Page 2 is the third page, which has the colour space in its resources. The index 3 is one
    // past the end and fails.
    EXPECT_EQ(output(tool("pdf-colorspaces") + quoted(dir / "three.pdf") + "2"),
              "<< /CS0 /DeviceRGB >>\n");
    EXPECT_EQ(output(tool("pdf-colorspaces") + quoted(dir / "three.pdf") + "0 2"), "");
    EXPECT_EQ(run(tool("pdf-colorspaces") + quoted(dir / "three.pdf") + "3"), 1);

    const std::string sample = output(tool("pdf-sample"));
    ASSERT_FALSE(sample.empty());
    // The verb prints the path of the sample followed by a newline, which is cut off before
    // quoting. The check for empty output comes first because size() - 1 would wrap around on an
    // empty string.
    EXPECT_EQ(output("pdfinfo '" + sample.substr(0, sample.size() - 1) + "' | grep Pages"),
              "Pages:           100\n");

    qvtest::writeFile(dir / "in.ps", "%!PS\n/Helvetica findfont 20 scalefont setfont 72 700 "
                                     "moveto (Converted) show showpage\n");
    ASSERT_EQ(run(tool("ps2pdf") + quoted(dir / "in.ps") + quoted(dir / "ps.pdf")), 0);
    EXPECT_EQ(output("pdftotext " + quoted(dir / "ps.pdf") + "- | tr -d '\\n\\f'"), "Converted");
    // This program tries to open a file of the system for reading. The conversion must end in an
    // error and leave no PDF behind.
    qvtest::writeFile(dir / "bad.ps", "%!PS\n(/etc/passwd) (r) file pop\n");
    EXPECT_EQ(run(tool("ps2pdf") + quoted(dir / "bad.ps") + quoted(dir / "bad.pdf")), 1);
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.pdf"));
}

TEST(PdfImagingVerbs, ImagesAreWrittenAsPnmAndRefusedOnesListed) {
    const auto dir = qvtest::makeTempDir("imagesverb");
    // Im0 has 10 pixels at one bit each, so its row takes two bytes: f0 40 is 11110000 01000000,
    // and the last six bits are padding. Im1 would need 4 * 4 * 3 = 48 bytes but holds 5, so it is
    // the image to be refused.
    const std::string bytes = qvtest::buildPdf(
        {"<</Type /Catalog /Pages 2 0 R>>", "<</Type /Pages /Kids [3 0 R] /Count 1>>",
         "<</Type /Page /Parent 2 0 R /MediaBox [0 0 50 50] /Resources <</XObject <</Im0 4 0 R "
         "/Im1 5 0 R>>>>>>",
         qvtest::pdfStream("/Type /XObject /Subtype /Image /Width 10 /Height 1 /ColorSpace "
                           "/DeviceGray /BitsPerComponent 1",
                           "\xf0\x40"),
         qvtest::pdfStream("/Type /XObject /Subtype /Image /Width 4 /Height 4 /ColorSpace "
                           "/DeviceRGB /BitsPerComponent 8",
                           "short")},
        "/Root 1 0 R");
    qvtest::writeFile(dir / "in.pdf", bytes);
    std::filesystem::create_directory(dir / "out");
    const std::string listing =
        output(tool("pdf-images") + quoted(dir / "in.pdf") + quoted(dir / "out"));
    // A refused image gets a line of its own and does not stop the others from being written.
    EXPECT_EQ(listing, "page 1 /Im0: " + (dir / "out" / "page1-1.pgm").string() +
                           "\npage 1 /Im1: refused\n");
    // The ten bits 1111000001 become one byte each, with 1 as the maximum grey value. The header
    // is 10 bytes and the samples 10 more. The length 20 is passed explicitly because the data
    // holds zero bytes, which would otherwise end the string early.
    EXPECT_EQ(qvtest::readFile(dir / "out" / "page1-1.pgm"),
              std::string("P5\n10 1\n1\n\1\1\1\1\0\0\0\0\0\1", 20));
}

} // namespace
