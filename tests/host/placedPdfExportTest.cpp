/*
 * Exports documents with placed PDF pages or images to real PDF files and inspects the result with
 * qpdf, pdftotext and pdfimages, so these tools must be installed. Small source PDFs are put
 * together from object strings, placed while intact, and then often damaged or removed before the
 * export reads them again. An unusable file is expected to cost its own picture and produce an
 * alert, while the export still finishes with a valid PDF. The last test checks the same behaviour
 * through the command line program.
 */
#include "HostFixture.h"
#include "helpers/testFiles.h"
#include "host/Application.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IPDFExportProvider.h"
#include "host/TaskInfo.h"
#include "host/documentFile.h"
#include "host/importFiles.h"
#include "host/pageItemUtils.h"
#include "host/placeUtils.h"
#include "host/testing/DocBuilder.h"
#include "support/pdfBuilder.h"

#include <fstream>
#include <sstream>
#include <unistd.h>

namespace {

using namespace host;
namespace ht = host::testing;
namespace fs = std::filesystem;

// The object numbers are fixed: 2 is the page tree, 4 the content and 5 the font. A caller has to
// list its objects in that order, since a reference names an object by its place in the list,
// counted from 1.
std::string textPage(const std::string& box = "[0 0 200 200]") {
    return "<</Type /Page /Parent 2 0 R /MediaBox " + box +
           " /Contents 4 0 R /Resources <</Font <</F1 5 0 R>>>>>>";
}

// The text starts 20 to the right and 50 up from the page's lower left corner, which the position
// test relies on. It goes into a PDF string unescaped, so backslashes and unpaired parentheses
// must stay out of it.
std::string textContent(const std::string& text) {
    return "BT /F1 12 Tf 20 50 Td (" + text + ") Tj ET";
}

const std::string kHelvetica = "<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>";

// The stream is a temporary, closed at the end of the statement, so the bytes are in the file
// before the next step reads it.
void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Placed files are replaced on disk after placing, as a file changed or damaged behind the
// document's back: the export meets it as it is then.
class PlacedPDFExportTest : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        b = std::make_unique<ht::DocBuilder>();
        b->pages(1);
        // The settings are the application's, not the document's, so this range still applies
        // after a test swaps in a new builder.
        GetApplication().pdfExportSettings().SetPageRangePrefs({1, "1"});
    }

    // Imports directly instead of through a command, to have the reason text for a failure. The
    // page is stretched to the frame without keeping proportions. EXPECT is used because gtest's
    // ASSERT macros cannot stand in a function that returns a value.
    UIDRef placedFrame(const PMRect& rect, const fs::path& pdf, int32_t page = 1) {
        GetApplication().workspacePrefs()->pdfPlacePage = page;
        b->graphicFrame(rect);
        const UIDRef frame = b->last();
        UID item = kInvalidUID;
        std::string why;
        EXPECT_EQ(importFile(b->db(), URIFromIDFile(IDFile(pdf.string())), item, why), kSuccess)
            << why;
        EXPECT_EQ(PlaceItemInGraphicFrame(b->db(), item, frame.GetUID()), kSuccess);
        EXPECT_EQ(fitContentToFrame(frame), kSuccess);
        return frame;
    }

    // Fetches the export provider from the service registry, starts the export and waits for its
    // result. The task is kept in a member because its messages are read after this returns, and a
    // further export replaces them.
    int32_t exportTo(const fs::path& file) {
        InterfacePtr<IPMUnknown> boss(
            GetApplication().serviceRegistry().QueryServiceProviderByClassID(
                kService::kExportProvider, kCmd::kPDFExportProvider));
        InterfacePtr<IPDFExportProvider> provider(boss.get());
        EXPECT_TRUE(provider);
        task = std::make_unique<TaskInfo>();
        provider->ExportToFile(IDFile(file.string()), b->db()->document(), nullptr,
                               PMString(u"PDF"), K2::kSuppressUI, *task);
        return task->WaitForTask();
    }

    // Joins the messages of the latest export, one to a line. It follows the task pointer
    // unchecked, so exportTo must have run first.
    std::string alerts() const {
        std::string all;
        for (const PMString& m : task->GetAlertMessages()) {
            all += m.utf8() + "\n";
        }
        return all;
    }

    fs::path dir = qvtest::makeTempDir("placed");
    std::unique_ptr<ht::DocBuilder> b;
    std::unique_ptr<TaskInfo> task;
};

std::string goodPdf(const std::string& text) {
    return qvtest::buildPdf({"<</Type /Catalog /Pages 2 0 R>>",
                             "<</Type /Pages /Kids [3 0 R] /Count 1>>", textPage(),
                             qvtest::pdfStream("", textContent(text)), kHelvetica},
                            "/Root 1 0 R");
}

// Opening brackets followed by as many closing ones: a depth of 3 gives "[[[]]]", valid PDF arrays
// that a recursive reader could exhaust its stack on.
std::string deeplyNested(int depth) {
    return std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']');
}

// Issue 36: damaged placed files once crashed, hung or wrote damaged PDFs with exit 0.
TEST_F(PlacedPDFExportTest, DamagedPlacedFilesGiveACleanPDFOrAMessageNamingTheFile) {
    const std::string good = goodPdf("PLACEDOK");
    // Cuts the file three characters into the word, after "PLA", so the stream has no end, the
    // cross-reference table is gone and the whole word cannot turn up in the output.
    const std::string truncated = good.substr(0, good.find("PLACEDOK") + 3);
    struct Case {
        const char* label;
        std::string bytes;
        // When true, the page's text must appear in the export without any alert. When false, the
        // text must be absent and the alert must hold both the file's path and the fragment below.
        bool drawn;
        const char* why; // part of the message when not drawn
    };
    // Damage that leaves the page readable must still draw it. In the first loop the page tree
    // lists itself as a child; in the second, objects 2 and 6 are each other's parent, and the
    // page lacks a MediaBox of its own, so looking for an inherited one walks into the loop. The
    // bad fonts case has a widths entry that is no array, a font file that does not unpack, and a
    // second font pointing to object 9 of a list with 7.
    const std::vector<Case> cases = {
        {"intact", good, true, ""},
        {"junk before the header", std::string(300, 'J') + "\n" + good, true, ""},
        {"truncated stream", truncated, false, "damaged"},
        {"loop in the page tree",
         qvtest::buildPdf({"<</Type /Catalog /Pages 2 0 R>>",
                           "<</Type /Pages /Kids [3 0 R 2 0 R] /Count 2>>", textPage(),
                           qvtest::pdfStream("", textContent("PLACEDOK")), kHelvetica},
                          "/Root 1 0 R"),
         true, ""},
        {"parent loop above the page",
         qvtest::buildPdf({"<</Type /Catalog /Pages 2 0 R>>",
                           "<</Type /Pages /Kids [3 0 R] /Count 1 /Parent 6 0 R /Resources <</Font "
                           "<</F1 5 0 R>>>>>>",
                           "<</Type /Page /Parent 2 0 R /Contents 4 0 R>>",
                           qvtest::pdfStream("", textContent("PLACEDOK")), kHelvetica,
                           "<</Type /Pages /Kids [2 0 R] /Count 1 /Parent 2 0 R>>"},
                          "/Root 1 0 R"),
         true, ""},
        {"huge dimensions",
         qvtest::buildPdf({"<</Type /Catalog /Pages 2 0 R>>",
                           "<</Type /Pages /Kids [3 0 R] /Count 1>>",
                           textPage("[0 0 999999999 999999999]"),
                           qvtest::pdfStream("", textContent("PLACEDOK")), kHelvetica},
                          "/Root 1 0 R"),
         false, "size out of range"},
        {"bad fonts",
         qvtest::buildPdf({"<</Type /Catalog /Pages 2 0 R>>",
                           "<</Type /Pages /Kids [3 0 R] /Count 1>>",
                           "<</Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
                           "/Resources <</Font <</F1 5 0 R /F2 9 0 R>>>>>>",
                           qvtest::pdfStream("", textContent("PLACEDOK")),
                           "<</Type /Font /Subtype /TrueType /BaseFont /Broken /FontDescriptor "
                           "6 0 R /Widths 42>>",
                           "<</Type /FontDescriptor /FontFile2 7 0 R /Flags (x)>>",
                           qvtest::pdfStream("/Filter /FlateDecode", "not deflate at all")},
                          "/Root 1 0 R"),
         true, ""},
        {"content in an unknown filter",
         qvtest::buildPdf({"<</Type /Catalog /Pages 2 0 R>>",
                           "<</Type /Pages /Kids [3 0 R] /Count 1>>", textPage(),
                           qvtest::pdfStream("/Filter /NoSuchDecode", textContent("PLACEDOK")),
                           kHelvetica},
                          "/Root 1 0 R"),
         false, "content cannot be read"},
        {"resources nested without end",
         qvtest::buildPdf(
             {"<</Type /Catalog /Pages 2 0 R>>", "<</Type /Pages /Kids [3 0 R] /Count 1>>",
              "<</Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R "
              "/Resources <</Font <</F1 5 0 R>> /Deep 6 0 R>>>>",
              qvtest::pdfStream("", textContent("PLACEDOK")), kHelvetica, deeplyNested(5000)},
             "/Root 1 0 R"),
         true, ""},
        {"not a PDF", "just some text\n", false, "damaged"},
        {"empty file", "", false, "damaged"},
        {"missing file", "", false, "the file is missing"},
        {"unreadable file", good, false, "cannot be read"},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.label);
        const bool unreadable = std::string(c.label) == "unreadable file";
        if (unreadable && ::geteuid() == 0) {
            continue; // root reads every file
        }
        // A new document for each case, so links placed for earlier cases cannot add their own
        // alerts to this export.
        b = std::make_unique<ht::DocBuilder>();
        b->pages(1);
        const fs::path folder = dir / std::to_string(i);
        fs::create_directories(folder);
        const fs::path placedFile = folder / "placed.pdf";
        // An intact file goes in first because import itself refuses a damaged one; the damage
        // follows once the item is placed.
        writeFile(placedFile, good);
        placedFrame({100, 100, 300, 300}, placedFile);
        if (std::string(c.label) == "missing file") {
            fs::remove(placedFile);
        } else {
            writeFile(placedFile, c.bytes);
        }
        if (unreadable) {
            // Permissions are taken away last, since the write above still needs them.
            fs::permissions(placedFile, fs::perms::none);
        }
        const fs::path out = folder / "out.pdf";
        // The task counts as done even when a placed file could not be drawn; that loss is
        // reported in the alerts alone.
        ASSERT_EQ(exportTo(out), TaskInfo::kDone) << alerts();
        // qpdf exits with 0 when it finds neither errors nor warnings, so a file it could merely
        // repair fails here.
        EXPECT_EQ(hosttest::runTool("qpdf --check " + hosttest::quoted(out)).exitCode, 0);
        const std::string text = hosttest::runTool("pdftotext " + hosttest::quoted(out) + " -").out;
        const std::string messages = alerts();
        if (c.drawn) {
            EXPECT_NE(text.find("PLACEDOK"), std::string::npos) << text << messages;
            EXPECT_EQ(messages, "");
        } else {
            EXPECT_EQ(text.find("PLACEDOK"), std::string::npos) << text;
            EXPECT_NE(messages.find(placedFile.string()), std::string::npos) << messages;
            EXPECT_NE(messages.find(c.why), std::string::npos) << messages;
        }
        // Nothing beside the output.
        std::size_t entries = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) {
            ++entries;
        }
        // Two entries are the placed file and the output, one if the placed file was removed. A
        // temporary file left by the export would raise the count.
        EXPECT_EQ(entries, fs::exists(placedFile) ? 2u : 1u);
    }
}

// pdftotext's box of the first word: xMin, yMin (from the top), xMax, yMax.
std::array<double, 4> firstWordBox(const fs::path& pdf) {
    const std::string html =
        hosttest::runTool("pdftotext -bbox " + hosttest::quoted(pdf) + " -").out;
    // Stays at -1 if no word is found, which is far from the expected positions and so fails the
    // comparison clearly.
    std::array<double, 4> box{-1, -1, -1, -1};
    const auto at = html.find("<word ");
    if (at == std::string::npos) {
        return box;
    }
    const char* keys[] = {"xMin=\"", "yMin=\"", "xMax=\"", "yMax=\""};
    for (int i = 0; i < 4; ++i) {
        const auto k = html.find(keys[i], at);
        if (k != std::string::npos) {
            // All four keys are six characters long, so k + 6 is the first digit, and stod stops
            // at the closing quote.
            box[static_cast<std::size_t>(i)] = std::stod(html.substr(k + 6));
        }
    }
    return box;
}

TEST_F(PlacedPDFExportTest, APlacedPageIsAFormWhereItsFrameIs) {
    const fs::path placedFile = dir / "page.pdf";
    writeFile(placedFile, goodPdf("PLACEDOK"));
    placedFrame({100, 100, 300, 300}, placedFile);
    // The same page again, half the size.
    placedFrame({400, 400, 500, 500}, placedFile);
    const fs::path out = dir / "out.pdf";
    ASSERT_EQ(exportTo(out), TaskInfo::kDone) << alerts();
    EXPECT_EQ(hosttest::runTool("qpdf --check " + hosttest::quoted(out)).exitCode, 0);
    // No image stands in for the page: pdfimages sees none.
    const std::string images = hosttest::runTool("pdfimages -list " + hosttest::quoted(out)).out;
    EXPECT_EQ(images.find(" image "), std::string::npos) << images;
    // The text starts 20 pt right of the frame's left and sits 50 pt above its bottom.
    const auto box = firstWordBox(out);
    // The 200 pt page fills a 200 pt frame, so nothing is scaled: 100 + 20 = 120 across, and 300 -
    // 50 = 250 down to the baseline. The word's box reaches slightly below the baseline, hence the
    // wider tolerance on the second check.
    EXPECT_NEAR(box[0], 120, 1.5);
    EXPECT_NEAR(box[3], 250, 4);
    // One form, used twice.
    const std::string qdf =
        hosttest::runTool("qpdf --qdf --object-streams=disable " + hosttest::quoted(out) + " -")
            .out;
    // The text can be searched for dictionaries because qpdf has unpacked the streams and put no
    // objects into object streams. Two placements of the same page must share one form, so a count
    // of 2 means the page was embedded twice.
    std::size_t forms = 0;
    for (auto at = qdf.find("/Subtype /Form"); at != std::string::npos;
         at = qdf.find("/Subtype /Form", at + 1)) {
        ++forms;
    }
    EXPECT_EQ(forms, 1u);
}

TEST_F(PlacedPDFExportTest, AnImageThatCannotBeReadIsNamedAndItsFrameLeftEmpty) {
    const fs::path image = hosttest::writePNG(dir, "logo.png");
    b->graphicFrame({10, 10, 110, 110}).image(image.string());
    writeFile(image, "no PNG any more");
    const fs::path out = dir / "out.pdf";
    ASSERT_EQ(exportTo(out), TaskInfo::kDone);
    EXPECT_EQ(hosttest::runTool("qpdf --check " + hosttest::quoted(out)).exitCode, 0);
    const std::string messages = alerts();
    // The prefix and path are pinned here, while the reason after the colon is left open.
    EXPECT_NE(messages.find("Not drawn: " + image.string() + ": "), std::string::npos) << messages;
}

TEST_F(PlacedPDFExportTest, QuorvaneExportNamesUndrawnLinksAndStrictFails) {
    const fs::path placedFile = dir / "gone.pdf";
    writeFile(placedFile, goodPdf("PLACEDOK"));
    placedFrame({100, 100, 300, 300}, placedFile);
    const fs::path doc = dir / "doc.qvdoc";
    // Saved while the placed file still exists and removed afterwards, so the program opens a
    // document whose link target has gone.
    ASSERT_EQ(writeDocumentFile(*b->db(), doc.string()), kSuccess);
    fs::remove(placedFile);
    const std::string quorvane = hosttest::quoted(fs::path(QV_BIN_DIR) / "quorvane");
    const fs::path out = dir / "out.pdf";
    // The preset name needs its single quotes because the shell would take the square brackets as
    // a file name pattern.
    const std::string args =
        " export " + hosttest::quoted(doc) + " --preset '[Print]' -o " + hosttest::quoted(out);
    // Standard error into the pipe inside a group the runner's own redirection does not reach.
    const auto lenient = hosttest::runTool("{ { " + quorvane + args + "; } 2>&1; }");
    EXPECT_EQ(lenient.exitCode, 0);
    EXPECT_NE(lenient.out.find(placedFile.string() + ": the file is missing"), std::string::npos)
        << lenient.out;
    EXPECT_EQ(hosttest::runTool("qpdf --check " + hosttest::quoted(out)).exitCode, 0);
    const auto strict = hosttest::runTool("{ { " + quorvane + args + " --strict; } 2>&1; }");
    // With --strict the same undrawn link turns the exit code from 0 to 1, and the file is still
    // named in the output.
    EXPECT_EQ(strict.exitCode, 1);
    EXPECT_NE(strict.out.find(placedFile.string()), std::string::npos) << strict.out;
}

} // namespace
