// qvtool frames and export-filled, run as a developer runs them.

#include "host/documentFile.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"
#include "support/TestEnvironment.h"
#include "toolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using tooltest::qvtool;
using tooltest::run;
using tooltest::ToolRun;

// Makes the label text that ties a frame to a record: frameNum is the frame's place among the
// records of one page, and colName is written only for a frame bound to a column.
std::u16string node(int frameNumber, const std::string& column = "") {
    std::string text = "<Quorvane><frameNum>" + std::to_string(frameNumber) + "</frameNum>";
    if (!column.empty()) {
        text += "<colName>" + column + "</colName>";
    }
    text += "</Quorvane>";
    // Copies char by char, which gives correct UTF-16 for ASCII text only. Column names passed in
    // must therefore be ASCII.
    return std::u16string(text.begin(), text.end());
}

// One page: text frames numbered 1 and 2, a static text frame, and a graphic frame bound to
// "Photo" with frame number 1.
std::string writeTemplate(const fs::path& dir) {
    // The builder works on host state shared by the process, so it is reset before the build and
    // after the save.
    host::testing::resetHost();
    host::testing::DocBuilder builder(false);
    // Frame numbers 1 and 2 make a page use two records. The graphic frame shares number 1 with
    // the first text frame, so it takes its Photo from the same record; the Photo of a page's
    // second record is not used.
    builder.pages(1)
        .textFrame({36, 36, 400, 80}, u"<<Name>>")
        .label("Quorvane", node(1))
        .textFrame({36, 100, 400, 140}, u"<<Name>>")
        .label("Quorvane", node(2))
        .textFrame({36, 600, 400, 640}, u"Static")
        .graphicFrame({36, 300, 156, 380})
        .label("Quorvane", node(1, "Photo"));
    const std::string path = (dir / "template.qvdoc").string();
    EXPECT_EQ(host::writeDocumentFile(*builder.db(), path), host::kSuccess);
    host::testing::resetHost();
    return path;
}

// Page texts of a PDF, blanks and line ends left out.
std::vector<std::string> pdfPages(const std::string& pdf) {
    // The "-" sends the text to stdout. pdftotext ends each page with a form feed, the last one
    // too, so no page is left over after the loop.
    const ToolRun text = run("/usr/bin/pdftotext", {"-layout", pdf, "-"});
    EXPECT_EQ(text.status, 0) << text.err;
    std::vector<std::string> pages;
    std::string page;
    for (char c : text.out) {
        if (c == '\f') {
            pages.push_back(page);
            page.clear();
        } else if (c != ' ' && c != '\n') {
            // Dropping blanks and line ends makes the comparison independent of the layout: a page
            // showing N1, N2 and Static becomes "N1N2Static".
            page += c;
        }
    }
    return pages;
}

// Each test gets its own directory with the saved template and logo.png. The data files are
// written there too, so a bare image name in them can be found.
class FramesVerbs : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = qvtest::makeTempDir("frames");
        doc_ = writeTemplate(dir_);
        fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples/letter/logo.png", dir_ / "logo.png");
    }

    fs::path dir_;
    std::string doc_;
};

TEST_F(FramesVerbs, FramesFillsEachPageAndRestores) {
    const std::string data = (dir_ / "data.csv").string();
    // Page 0 takes Ann and Bo, page 1 takes Cy and has no record left for its second frame. Bo's
    // "x" is never looked up, because no graphic frame has number 2.
    qvtest::writeFile(data, "Name;Photo\nAnn;logo.png\nBo;x\nCy;missing.png\n");
    const std::string before = qvtest::readFile(doc_);
    // Run from elsewhere: the relative image name is found beside the data file.
    const ToolRun r = qvtool({"frames", doc_, data, "--page", "0", "--page", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json out = nlohmann::json::parse(r.out);
    ASSERT_EQ(out["pages"].size(), 2u);
    const nlohmann::json& first = out["pages"][0];
    EXPECT_EQ(first["page"], 0);
    // The static text frame carries no label and isn't listed, so two stories remain of three text
    // frames.
    ASSERT_EQ(first["stories"].size(), 2u);
    EXPECT_EQ(first["stories"][0]["text"], "Ann\r");
    EXPECT_EQ(first["stories"][1]["text"], "Bo\r");
    ASSERT_EQ(first["placed"].size(), 1u);
    EXPECT_EQ(fs::path(first["placed"][0]["file"].get<std::string>()).filename(), "logo.png");
    EXPECT_TRUE(first["overset"].is_null());
    EXPECT_TRUE(first["missingImg"].is_null());
    // Copy 1 takes records 2 and 3: the second frame has none and keeps the template.
    const nlohmann::json& second = out["pages"][1];
    EXPECT_EQ(second["stories"][0]["text"], "Cy\r");
    EXPECT_EQ(second["stories"][1]["text"], "<<Name>>\r");
    // missing.png doesn't exist: the frame is still listed under "placed", but with a null file,
    // and missingImg is set. The run as a whole succeeds with status 0.
    EXPECT_TRUE(second["placed"][0]["file"].is_null());
    EXPECT_EQ(second["missingImg"], 2);
    EXPECT_EQ(out["restored"], true);
    // The pages are filled one after the other in the same document, and the file on disk must not
    // show any of it.
    EXPECT_EQ(qvtest::readFile(doc_), before);
}

TEST_F(FramesVerbs, FramesStartAndOffset) {
    const std::string data = (dir_ / "data.csv").string();
    qvtest::writeFile(data, "Name;Photo\nA;logo.png\nB;logo.png\nC;logo.png\nD;logo.png\n");
    const ToolRun r =
        qvtool({"frames", doc_, data, "--start", "2", "--offset", "1", "--page", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json out = nlohmann::json::parse(r.out);
    // The list follows the requested pages, so entry 0 is page 1 here. With this start and offset
    // it begins at the third record, C, and its second frame takes D.
    EXPECT_EQ(out["pages"][0]["stories"][0]["text"], "C\r");
    EXPECT_EQ(out["pages"][0]["stories"][1]["text"], "D\r");
    EXPECT_EQ(out["restored"], true);
    // A negative page number is refused with status 1.
    const ToolRun bad = qvtool({"frames", doc_, data, "--page", "-1"});
    EXPECT_EQ(bad.status, 1);
}

// Six records at two per page give three copies. The static frame repeats on each of them, and the
// document file stays unchanged.
TEST_F(FramesVerbs, ExportFilledGivesOneCopyPerRecordPair) {
    const std::string data = (dir_ / "data.csv").string();
    qvtest::writeFile(data, "Name;Photo\nN1;logo.png\nN2;logo.png\nN3;logo.png\nN4;logo.png\n"
                            "N5;logo.png\nN6;logo.png\n");
    const std::string before = qvtest::readFile(doc_);
    const std::string pdf = (dir_ / "out.pdf").string();
    const ToolRun r = qvtool({"export-filled", doc_, data, "--preset", "[Print]", "-o", pdf});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json out = nlohmann::json::parse(r.out);
    EXPECT_EQ(out["state"], 2);
    EXPECT_EQ(out["pages"], 3);
    EXPECT_TRUE(out["overset"].is_null());
    EXPECT_TRUE(out["missingImg"].is_null());
    EXPECT_EQ(out["taken"], true);
    EXPECT_EQ(pdfPages(pdf), (std::vector<std::string>{"N1N2Static", "N3N4Static", "N5N6Static"}));
    // qpdf checks the structure of the file, which the text comparison above can't show.
    EXPECT_EQ(run("/usr/bin/qpdf", {"--check", pdf}).status, 0);
    EXPECT_EQ(qvtest::readFile(doc_), before);

    // Start counts records from 1: beginning at N3, two copies take N3 to N6. The output path is
    // the same as before, so the second export replaces the first PDF.
    const ToolRun later = qvtool({"export-filled", doc_, data, "--preset", "[Print]", "--start",
                                  "3", "--copies", "2", "-o", pdf});
    ASSERT_EQ(later.status, 0) << later.err;
    EXPECT_EQ(pdfPages(pdf), (std::vector<std::string>{"N3N4Static", "N5N6Static"}));
}

TEST_F(FramesVerbs, ExportFilledReportsAMissingImage) {
    const std::string data = (dir_ / "data.csv").string();
    // gone.png belongs to N3, the first record of the second copy. N2 and N4 are second records,
    // so their "x" isn't used as an image.
    qvtest::writeFile(data, "Name;Photo\nN1;logo.png\nN2;x\nN3;gone.png\nN4;x\n");
    const std::string pdf = (dir_ / "out.pdf").string();
    const ToolRun r = qvtool({"export-filled", doc_, data, "--preset", "[Print]", "-o", pdf});
    // A missing image is reported in the JSON but doesn't fail the export.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["missingImg"], 2);
}

TEST_F(FramesVerbs, ExportFilledBarcodeReadsBack) {
    const std::string data = (dir_ / "data.csv").string();
    // Thirteen digits in the Photo column produce a barcode in the graphic frame instead of an
    // image looked up by file name, so missingImg stays null.
    qvtest::writeFile(data, "Name;Photo\nN1;4006381333931\nN2;x\n");
    const std::string pdf = (dir_ / "out.pdf").string();
    const ToolRun r = qvtool({"export-filled", doc_, data, "--preset", "[Print]", "-o", pdf});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(nlohmann::json::parse(r.out)["missingImg"].is_null());
    // With -singlefile pdftoppm adds no page number to the name, so the result is page.png. At 300
    // dots per inch the bars are fine enough to scan.
    const ToolRun raster = run("/usr/bin/pdftoppm",
                               {"-r", "300", "-png", "-singlefile", pdf, (dir_ / "page").string()});
    ASSERT_EQ(raster.status, 0) << raster.err;
    const ToolRun read = run("/usr/bin/zbarimg", {"-q", (dir_ / "page.png").string()});
    // A search instead of an exact comparison, since the page holds text besides the symbol.
    EXPECT_NE(read.out.find("EAN-13:4006381333931"), std::string::npos) << read.out;
}

// Uses the quorvane program instead of qvtool and no data file, so the PDF keeps the placeholders
// as they are in the template.
TEST_F(FramesVerbs, QuorvaneLoadsTheModelPlugIn) {
    const std::string pdf = (dir_ / "plain.pdf").string();
    const ToolRun r = run(std::string(QV_BIN_DIR) + "/quorvane",
                          {"export", doc_, "--preset", "[Print]", "-o", pdf});
    ASSERT_EQ(r.status, 0) << r.err;
    // The plug-in's events are looked for on stderr, each with the number of the single page, 0.
    for (const char* event : {"msg=0, pageNum=0", "msg=1, pageNum=0", "msg=4, pageNum=0"}) {
        EXPECT_NE(r.err.find(event), std::string::npos) << r.err;
    }
    EXPECT_NE(r.err.find("pdfEvent: db="), std::string::npos);
    EXPECT_EQ(pdfPages(pdf), std::vector<std::string>{"<<Name>><<Name>>Static"});
}

TEST_F(FramesVerbs, ExportFilledRefusals) {
    const std::string data = (dir_ / "data.csv").string();
    // One plain record is enough, as each case has to be refused before a PDF is written.
    qvtest::writeFile(data, "Name\nA\n");
    const std::string pdf = (dir_ / "out.pdf").string();
    struct Case {
        const char* label;
        std::vector<std::string> args;
    };
    // Each case spoils one argument of an otherwise complete call. For "no plug-in" the directory
    // given holds the template, the data and the logo, so nothing can be loaded from it.
    const std::vector<Case> cases = {
        {"unknown preset", {"export-filled", doc_, data, "--preset", "[None]", "-o", pdf}},
        {"no copies",
         {"export-filled", doc_, data, "--preset", "[Print]", "--copies", "0", "-o", pdf}},
        {"no plug-in",
         {"export-filled", doc_, data, "--preset", "[Print]", "--plugins", dir_.string(), "-o",
          pdf}},
        {"no output", {"export-filled", doc_, data, "--preset", "[Print]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ToolRun r = qvtool(c.args);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_FALSE(r.err.empty());
        // The cases share one output path, so a file left by one of them would fail the later ones
        // as well.
        EXPECT_FALSE(fs::exists(pdf));
    }
}

} // namespace
