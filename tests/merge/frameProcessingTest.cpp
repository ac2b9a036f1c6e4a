// Frame processing: numbered stories and bound frames filled per document copy, the per-page
// entry of an export, the reports, and the preview's clean-up.

#include "merge/frameProcessing.h"

#include "document/dataNode.h"
#include "document/frameLibrary.h"
#include "document/pageItems.h"
#include "foundation/pathUtils.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IGraphicItem.h"
#include "host/ITextModel.h"
#include "host/Types.h"
#include "host/documentDump.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"
#include "merge/mergePasteboard.h"
#include "platform/core/Pasteboard.h"
#include "platform/core/childProcess.h"
#include "platform/core/utf.h"
#include "support/TestEnvironment.h"
#include "support/pdfBuilder.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::UIDRef;

// zbarimg has to read these digits back as an EAN-13, so the last one must be the right check
// digit: the first twelve, weighted 1 and 3 in turn, add up to 89, and 1 completes 90. The digits
// also name the barcode's PDF.
const std::string kCode = "4006381333931";

plat::Value recordsOf(const std::vector<std::vector<std::pair<std::string, std::string>>>& rows) {
    plat::Value out = plat::Value::array();
    for (const auto& row : rows) {
        plat::Value record = plat::Value::dictionary();
        for (const auto& [key, value] : row) {
            record.set(key, plat::Value(value));
        }
        out.append(record);
    }
    return out;
}

// Records "R0", "R1", ... under "Name".
plat::Value names(int count) {
    // The number in each text is the zero-based row, so an expected "R5" says directly that row 5
    // was used.
    std::vector<std::vector<std::pair<std::string, std::string>>> rows;
    for (int i = 0; i < count; ++i) {
        rows.push_back({{"Name", "R" + std::to_string(i)}});
    }
    return recordsOf(rows);
}

// startNr counts records from 1, and offset is how many records one document copy uses up. Both
// are stored as text, the form in which setup also writes its page count.
plat::Value mergeDict(const plat::Value& rows, int startNr, int offset) {
    plat::Value dict = plat::Value::dictionary();
    dict.set("rows", rows);
    dict.set("startNr", plat::Value(std::to_string(startNr)));
    dict.set("offset", plat::Value(std::to_string(offset)));
    return dict;
}

std::string pagesPdf(int pages) {
    std::string kids;
    // Object numbers follow the position in this list: the catalog is 1, the page tree 2, and page
    // i is 3 + i. The page tree stays empty here because its list of kids is known only after the
    // loop; three pages give the kids 3, 4 and 5.
    std::vector<std::string> objects = {"<</Type /Catalog /Pages 2 0 R>>", ""};
    for (int i = 0; i < pages; ++i) {
        kids += std::to_string(3 + i) + " 0 R ";
        objects.push_back("<</Type /Page /Parent 2 0 R /MediaBox [0 0 100 100]>>");
    }
    objects[1] = "<</Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + ">>";
    return qvtest::buildPdf(objects, "/Root 1 0 R");
}

// The dump without its first line, which names the next free UID.
std::string dumpBelowHeader(const host::IDataBase* db) {
    const std::string text = host::dump(db);
    // Without a line break find() returns npos, and adding 1 wraps to 0, so the whole text is
    // kept.
    return text.substr(text.find('\n') + 1);
}

// Host state, merge pasteboard, gProcDict and the plug-ins folder are global, so the fixture
// resets them around each test. A dictionary left over from one test would otherwise still drive
// the per-page entry in the next.
class FrameProcessing : public ::testing::Test {
protected:
    void SetUp() override {
        host::testing::resetHost();
        qv::mergePasteboard()->clearContents();
        qv::gProcDict = plat::Value();
        dir_ = qvtest::makeTempDir("frames");
        b.emplace(false);
    }
    void TearDown() override {
        b.reset();
        qv::gProcDict = plat::Value();
        qv::setPlugInsFolderForTesting(std::nullopt);
        qv::mergePasteboard()->clearContents();
        host::testing::resetHost();
    }

    // A text frame with the frame number; its story.
    UIDRef numberedText(int k, const std::u16string& text = u"<<Name>>",
                        host::PMRect rect = {36, 36, 400, 80}) {
        // Each frame number moves the rectangle down by 60. The default frame is 44 high, so frame
        // 1 spans 36 to 80 and frame 2 spans 96 to 140 without overlap.
        rect.top += 60 * (k - 1);
        rect.bottom += 60 * (k - 1);
        b->textFrame(rect, text);
        qv::setFrameNumberForFrame(b->last(), k);
        return b->currentStory();
    }
    // A bound frame needs both settings: the number picks the record within a copy, the column
    // picks the field of that record.
    UIDRef boundFrame(int k, const std::string& column, double top = 400) {
        b->graphicFrame({36, top, 156, top + 80});
        qv::setFrameNumberForFrame(b->last(), k);
        qv::setColNameForFrame(b->last(), column);
        return b->last();
    }
    // The result includes the story's closing paragraph mark, which is why the expected texts end
    // in \r.
    static std::string textOf(const UIDRef& story) {
        return plat::toUtf8(
            story.GetDataBase()->instantiate<host::ITextModel>(story.GetUID())->text());
    }
    std::string logoCopy(const std::string& name = "logo.png") const {
        const fs::path to = dir_ / name;
        fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples/letter/logo.png", to,
                      fs::copy_options::overwrite_existing);
        return to.string();
    }
    // The barcode program inside a bundle of a plug-ins folder; returns its path.
    std::string barcodeIn(const fs::path& plugIns) const {
        const fs::path resources = plugIns / "Tools.bundle" / "Resources";
        fs::create_directories(resources);
        fs::copy_file(fs::path(QV_BIN_DIR) / "barcode", resources / "barcode",
                      fs::copy_options::overwrite_existing);
        return (resources / "barcode").string();
    }
    // An empty result means that the frame has no placed file, so one comparison covers both
    // outcomes.
    static std::string placedPath(const UIDRef& frame) {
        return qv::pathForFrame(frame, false).value_or("");
    }

    // Optional, so that a test can reset the host and build a fresh document for each of its
    // cases.
    std::optional<host::testing::DocBuilder> b;
    fs::path dir_;
};

// The row is (startNr - 1) + (page / pageCnt) * offset + (frame - 1), with a whole-number division
// that gives the copy. For page 2, two pages, start 1, offset 4 and frame 2 this is 0 + 1 * 4 + 1
// = 5.
TEST(FrameRows, RecordRowForPage) {
    struct Row {
        const char* label;
        std::int64_t startNr, offset, pageCnt, frame, page;
        // Empty when the arithmetic leaves 64 bits. A row before the first record is still
        // returned as a number, such as -1 for frame 0, so range checking against the records is
        // left to the caller.
        std::optional<std::int64_t> row;
    };
    const std::vector<Row> rows = {
        {"copy 0 frame 1", 1, 4, 2, 1, 0, 0},
        {"copy 0 frame 2", 1, 4, 2, 2, 0, 1},
        {"copy 0 frame 3", 1, 4, 2, 3, 0, 2},
        {"copy 0 frame 4", 1, 4, 2, 4, 0, 3},
        {"second page of copy 0", 1, 4, 2, 1, 1, 0},
        {"copy 1 frame 2", 1, 4, 2, 2, 2, 5},
        {"start at record 11", 11, 1, 1, 1, 0, 10},
        {"page count 0 counts as 1", 1, 1, 0, 1, 3, 3},
        {"negative page count counts as 1", 1, 2, -5, 1, 2, 4},
        {"before the first record", 1, 1, 1, 0, 0, -1},
        {"beyond 32 bits", 1, 3000000000, 1, 1, 2, 6000000000},
        {"multiplication leaves 64 bits", 1, INT64_MAX, 1, 1, 2, std::nullopt},
        {"addition leaves 64 bits", INT64_MAX, 1, 1, 3, 0, std::nullopt},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.label);
        // The arguments come in another order than the fields of Row. All five have the same type,
        // so the compiler would not notice a swap.
        EXPECT_EQ(qv::recordRowForPage(r.page, r.pageCnt, r.startNr, r.offset, r.frame), r.row);
    }
}

TEST_F(FrameProcessing, EachCopyTakesItsRecordsAndAShortCopyKeepsTheTemplate) {
    // Two pages make one copy, so pages 0, 2 and 4 start copies 0, 1 and 2. Copy 2 asks for rows 8
    // to 11, but ten records end at row 9, which leaves frames 3 and 4 with their template text.
    b->pages(2);
    std::vector<UIDRef> stories;
    for (int k = 1; k <= 4; ++k) {
        stories.push_back(numberedText(k));
    }
    // This story has the placeholder but no frame number, so setup must not collect it and filling
    // must leave it alone.
    b->textFrame({36, 600, 400, 640}, u"Static <<Name>>");
    const UIDRef staticStory = b->currentStory();
    UIDRef doc = b->doc();
    plat::Value dict = mergeDict(names(10), 1, 4);
    ASSERT_TRUE(qv::setupFrameProcessing(doc, dict));
    // Setup writes its results into the caller's dictionary: the page count, one source and one
    // backup story per numbered story, and the database handle. Later calls to processFrames work
    // from these entries.
    EXPECT_EQ(dict.get("pageCnt").stringValue(), std::string("2"));
    EXPECT_EQ(dict.get("srcStory").size(), 4u);
    EXPECT_EQ(dict.get("dstStory").size(), 4u);
    EXPECT_EQ(dict.get("dataBase").stringValue(), std::to_string(b->db()->handle()));

    struct Step {
        int page;
        std::vector<std::string> texts;
    };
    // The last step goes back to page 0 after the placeholders have been replaced several times.
    // It can succeed only if each fill starts from the backup and not from the text now in the
    // frame.
    const std::vector<Step> steps = {
        {0, {"R0\r", "R1\r", "R2\r", "R3\r"}},
        {2, {"R4\r", "R5\r", "R6\r", "R7\r"}},
        {4, {"R8\r", "R9\r", "<<Name>>\r", "<<Name>>\r"}},
        {0, {"R0\r", "R1\r", "R2\r", "R3\r"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("page " + std::to_string(step.page));
        qv::processFrames(b->db(), dict, step.page);
        for (std::size_t i = 0; i < stories.size(); ++i) {
            EXPECT_EQ(textOf(stories[i]), step.texts[i]) << "frame " << i + 1;
        }
        EXPECT_EQ(textOf(staticStory), "Static <<Name>>\r");
    }
}

TEST_F(FrameProcessing, PerPageEntryFillsTheFirstPageOfEveryCopy) {
    b->pages(2);
    const UIDRef story = numberedText(1);
    // The dictionary travels over the merge pasteboard here. Setup without a dictionary argument
    // takes it from there, empties the pasteboard and keeps the result in gProcDict for the calls
    // per page.
    qv::putMergeDictionary(mergeDict(names(3), 1, 1));
    UIDRef doc = b->doc();
    ASSERT_TRUE(qv::setupFrameProcessing(doc));
    EXPECT_TRUE(qv::mergePasteboard()->types().empty());
    ASSERT_TRUE(qv::gProcDict.isDictionary());

    const std::vector<std::string> texts = {"R0\r", "R0\r", "R1\r", "R1\r", "R2\r", "R2\r"};
    for (int page = 0; page < 6; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        // The text alone cannot show whether page 1 was filled again, as it would read R0 either
        // way. Counting the copy commands does: one on the first page of a copy, none on the
        // second.
        const int before = host::testing::commandCount(host::kCmd::kCopyStory);
        // No database: the one the setup stored serves.
        qv::processFrames(page % 3 == 0 ? nullptr : b->db(), page);
        EXPECT_EQ(host::testing::commandCount(host::kCmd::kCopyStory) - before,
                  page % 2 == 0 ? 1 : 0);
        EXPECT_EQ(textOf(story), texts[static_cast<std::size_t>(page)]);
    }
    qv::cleanupFrameProcessing();
    EXPECT_TRUE(qv::gProcDict.isNil());
    // With gProcDict gone the per-page entry has nothing to work from, so even the first page of a
    // copy issues no copy command.
    const int before = host::testing::commandCount(host::kCmd::kCopyStory);
    qv::processFrames(b->db(), 0);
    EXPECT_EQ(host::testing::commandCount(host::kCmd::kCopyStory), before);
}

TEST_F(FrameProcessing, SetupWithoutADictionaryPreparesNothing) {
    b->pages(1);
    numberedText(1);
    UIDRef doc = b->doc();
    // Setup makes a backup for each numbered story, so an unchanged story count proves that it
    // gave up before making one.
    const int stories = static_cast<int>(b->db()->document()->stories().size());
    EXPECT_FALSE(qv::setupFrameProcessing(doc));
    plat::Value none;
    EXPECT_FALSE(qv::setupFrameProcessing(doc, none));
    // Setup has to store its results in the dictionary, so one that cannot be changed is refused
    // like a missing one.
    plat::Value fixed = plat::Value::immutableDictionary({});
    EXPECT_FALSE(qv::setupFrameProcessing(doc, fixed));
    EXPECT_EQ(static_cast<int>(b->db()->document()->stories().size()), stories);
}

TEST_F(FrameProcessing, PageCountBelowOneFillsNothingPerPage) {
    b->pages(1);
    const UIDRef story = numberedText(1);
    UIDRef doc = b->doc();
    qv::gProcDict = mergeDict(names(2), 1, 1);
    ASSERT_TRUE(qv::setupFrameProcessing(doc, qv::gProcDict));
    for (const char* count : {"0", "-2"}) {
        SCOPED_TRACE(count);
        // Set after setup, because setup stores the document's own page count. Unlike
        // recordRowForPage, where a count below 1 is taken as 1, the per-page entry then fills
        // nothing.
        qv::gProcDict.set("pageCnt", plat::Value(count));
        qv::processFrames(b->db(), 0);
        EXPECT_EQ(textOf(story), "<<Name>>\r");
    }
}

TEST_F(FrameProcessing, BoundFramesPlaceFilesAndBarcodes) {
    const fs::path plugIns = dir_ / "plugins";
    const std::string ourTool = barcodeIn(plugIns);
    // A program that would leave a mark if it ran, where only the plug-ins' own may run.
    const fs::path marker = dir_ / "ran";
    // The stray program has the same bundle layout and file name as the real one, so its place
    // outside the plug-ins folder is what sets it apart.
    const fs::path strayResources = dir_ / "elsewhere" / "Tools.bundle" / "Resources";
    fs::create_directories(strayResources);
    const std::string strayTool = (strayResources / "barcode").string();
    std::ofstream(strayTool) << "#!/bin/sh\ntouch '" << marker.string() << "'\n";
    // It must be executable; otherwise the absent marker would prove nothing about whether it was
    // chosen to run.
    fs::permissions(strayTool, fs::perms::owner_all);
    const std::string logo = logoCopy();
    const std::string notes = (dir_ / "notes.txt").string();
    std::ofstream(notes) << "not an image\n";
    // The path at which a barcode for these digits is expected, worked out with the same helper so
    // that the test depends on no fixed directory.
    const std::string barcodePdf = *qv::temporaryPath(kCode, std::string("pdf"));
    struct Case {
        const char* label;
        std::string value;
        std::string tool;
        std::string placed; // empty: nothing placed, the page reported missing
    };
    const std::vector<Case> cases = {
        {"an existing file", logo, ourTool, logo},
        {"a file that cannot be placed", notes, ourTool, ""},
        {"digits with our tool", kCode, ourTool, barcodePdf},
        {"digits with /bin/true", kCode, "/bin/true", ""},
        {"digits with a tool outside the plug-ins folder", kCode, strayTool, ""},
        {"digits without a tool", kCode, "", ""},
        {"no digit", "none.png", ourTool, ""},
        {"no value", "", ourTool, ""},
    };
    qv::setPlugInsFolderForTesting(plugIns.string());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        host::testing::resetHost();
        qv::mergePasteboard()->clearContents();
        // Removes the PDF of an earlier case, which would otherwise hide that the current case
        // produced none.
        fs::remove(barcodePdf);
        b.emplace(false);
        b->pages(3);
        const UIDRef frame = boundFrame(1, "Photo");
        UIDRef doc = b->doc();
        // Record 0 holds a value that names no file, so a fill that took the wrong record would
        // fail the cases that expect a placed file.
        plat::Value dict = mergeDict(recordsOf({{{"Photo", "x"}}, {{"Photo", c.value}}}), 1, 1);
        if (!c.tool.empty()) {
            dict.set("barcode", plat::Value(c.tool));
        }
        ASSERT_TRUE(qv::setupFrameProcessing(doc, dict));
        ASSERT_EQ(dict.get("links").size(), 1u);
        // Page 3 is the first of copy 1, which takes record 1.
        qv::processFrames(b->db(), dict, 3);
        EXPECT_EQ(placedPath(frame), c.placed);
        if (c.placed.empty()) {
            // Reports name pages counted from 1, so page index 3 is reported as 4. An empty report
            // means that nothing was missing.
            EXPECT_EQ(qv::mergeReport(qv::kMissingImgReport), 4);
            EXPECT_FALSE(fs::exists(barcodePdf));
        } else {
            EXPECT_EQ(qv::mergeReport(qv::kMissingImgReport), std::nullopt);
        }
        EXPECT_FALSE(fs::exists(marker));
    }
}

TEST_F(FrameProcessing, PlacedBarcodeReadsBack) {
    const fs::path plugIns = dir_ / "plugins";
    qv::setPlugInsFolderForTesting(plugIns.string());
    b->pages(1);
    const UIDRef frame = boundFrame(1, "Code");
    UIDRef doc = b->doc();
    plat::Value dict = mergeDict(recordsOf({{{"Code", kCode}}}), 1, 1);
    dict.set("barcode", plat::Value(barcodeIn(plugIns)));
    ASSERT_TRUE(qv::setupFrameProcessing(doc, dict));
    qv::processFrames(b->db(), dict, 0);
    const std::string pdf = placedPath(frame);
    ASSERT_EQ(fs::path(pdf).filename(), kCode + ".pdf");
    // The barcode must land in the directory for temporary files; the name x serves only to learn
    // which one that is.
    EXPECT_EQ(fs::path(pdf).parent_path(),
              fs::path(*qv::temporaryPath(std::string("x"), "")).parent_path());
    // With -singlefile pdftoppm adds no page number to the name, so the picture is code.png, the
    // name given to zbarimg below. Both programs must be installed, or the test fails.
    const auto raster = plat::runProcess(
        "/usr/bin/pdftoppm", {"-r", "300", "-png", "-singlefile", pdf, (dir_ / "code").string()});
    ASSERT_TRUE(raster && raster->exitStatus == 0);
    const auto scan = plat::runProcess("/usr/bin/zbarimg", {"-q", (dir_ / "code.png").string()});
    ASSERT_TRUE(scan);
    EXPECT_NE(scan->standardOutput.find("EAN-13:" + kCode), std::string::npos)
        << scan->standardOutput;
}

TEST_F(FrameProcessing, MultiPagePdfShowsThePageOfTheRecord) {
    const fs::path pdf = dir_ / "three.pdf";
    // Binary mode keeps the bytes as built, which matters because a PDF may refer to byte
    // positions. The stream is a temporary and closes at the end of the statement, so the file is
    // complete before it is placed.
    std::ofstream(pdf, std::ios::binary) << pagesPdf(3);
    b->pages(1);
    const UIDRef frame = boundFrame(1, "File");
    UIDRef doc = b->doc();
    plat::Value dict = mergeDict(
        recordsOf({{{"File", pdf.string()}}, {{"File", pdf.string()}}, {{"File", pdf.string()}}}),
        1, 1);
    ASSERT_TRUE(qv::setupFrameProcessing(doc, dict));
    for (int record = 0; record < 3; ++record) {
        SCOPED_TRACE("record " + std::to_string(record));
        qv::processFrames(b->db(), dict, record);
        // The content is looked up again after each fill, since placing may give the frame another
        // child. The records name the same file, so the shown page can differ only through the
        // record: row 0 shows page 1, row 2 shows page 3.
        const UIDRef content = qv::getChildRef(frame);
        const auto* item = b->db()->instantiate<host::IGraphicItem>(content.GetUID());
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->GetPDFPage(), record + 1);
    }
}

TEST_F(FrameProcessing, FrameWithoutRecordIsSkippedAndTheOthersFilled) {
    const std::string logo = logoCopy();
    // Made in both orders, so that in one of them the frame without a record comes first in
    // the walk.
    for (const bool secondFirst : {true, false}) {
        SCOPED_TRACE(secondFirst ? "frame 2 made first" : "frame 1 made first");
        host::testing::resetHost();
        b.emplace(false);
        b->pages(1);
        UIDRef first;
        UIDRef second;
        // The positions stay the same in both orders, so the order of creation is the one
        // difference between the two runs.
        if (secondFirst) {
            second = boundFrame(2, "Photo", 300);
            first = boundFrame(1, "Photo", 500);
        } else {
            first = boundFrame(1, "Photo", 500);
            second = boundFrame(2, "Photo", 300);
        }
        UIDRef doc = b->doc();
        // With offset 2 and a single record, frame 1 takes row 0 and frame 2 asks for row 1, which
        // does not exist. That frame must be passed over without ending the walk, and it does not
        // count as a missing image.
        plat::Value dict = mergeDict(recordsOf({{{"Photo", logo}}}), 1, 2);
        ASSERT_TRUE(qv::setupFrameProcessing(doc, dict));
        ASSERT_EQ(dict.get("links").size(), 2u);
        qv::processFrames(b->db(), dict, 0);
        EXPECT_EQ(placedPath(second), "");
        EXPECT_EQ(placedPath(first), logo);
        EXPECT_EQ(qv::mergeReport(qv::kMissingImgReport), std::nullopt);
    }
}

TEST_F(FrameProcessing, OversetAndMissingImageReportsStandSideBySide) {
    b->pages(2);
    // The frame is only 34 high, so the hundred words of the long text overflow it while "short"
    // fits.
    numberedText(1, u"<<Name>>", {36, 36, 300, 70});
    boundFrame(1, "Photo");
    UIDRef doc = b->doc();
    std::string longText;
    for (int i = 0; i < 100; ++i) {
        longText += "word ";
    }
    plat::Value dict = mergeDict(recordsOf({{{"Name", "short"}, {"Photo", logoCopy()}},
                                            {{"Name", longText}, {"Photo", logoCopy("b.png")}},
                                            {{"Name", longText}, {"Photo", "gone.png"}}}),
                                 1, 1);
    ASSERT_TRUE(qv::setupFrameProcessing(doc, dict));
    qv::processFrames(b->db(), dict, 0);
    EXPECT_EQ(qv::mergeReport(qv::kOversetReport), std::nullopt);
    qv::processFrames(b->db(), dict, 2);
    EXPECT_EQ(qv::mergeReport(qv::kOversetReport), 3);
    // Copy 2 overflows as well, on page 5, but the overset report keeps the first page it was
    // given, 3. The missing image is entered separately, so neither report overwrites the other.
    qv::processFrames(b->db(), dict, 4);
    EXPECT_EQ(qv::mergeReport(qv::kOversetReport), 3);
    EXPECT_EQ(qv::mergeReport(qv::kMissingImgReport), 5);
}

TEST_F(FrameProcessing, InjectedUIDsChooseNothing) {
    const std::string logo = logoCopy();
    b->pages(1);
    const UIDRef numbered = numberedText(1);
    b->textFrame({36, 300, 400, 340}, u"Keep <<Name>>");
    const UIDRef other = b->currentStory();
    b->graphicFrame({300, 400, 400, 500}).image(logo);
    const UIDRef staticImage = b->last();
    plat::Value dict = mergeDict(names(1), 1, 1);
    // The dictionary arrives with entries that setup normally writes, pointing at a story and an
    // image that take no part in the merge. Setup has to replace them with what it finds in the
    // document itself.
    for (const char* key : {"srcStory", "dstStory"}) {
        plat::Value uids = plat::Value::array();
        uids.append(plat::Value(other.GetUID()));
        dict.set(key, uids);
    }
    plat::Value links = plat::Value::array();
    links.append(plat::Value(staticImage.GetUID()));
    dict.set("links", links);
    dict.set("dataBase", plat::Value("1"));
    qv::putMergeDictionary(dict);
    UIDRef doc = b->doc();
    ASSERT_TRUE(qv::setupFrameProcessing(doc));
    EXPECT_EQ(qv::gProcDict.get("srcStory").size(), 1u);
    // The image has no column bound to it, so the rebuilt list of links is empty although the
    // incoming one held an entry.
    EXPECT_EQ(qv::gProcDict.get("links").size(), 0u);
    qv::processFrames(b->db(), 0);
    EXPECT_EQ(textOf(numbered), "R0\r");
    EXPECT_EQ(textOf(other), "Keep <<Name>>\r");
    EXPECT_EQ(placedPath(staticImage), logo);
}

TEST_F(FrameProcessing, RestoreAndRemovalSkipWhatIsNoStoryOrGraphicFrame) {
    b->pages(1);
    const UIDRef story = numberedText(1);
    const UIDRef textFrame = b->last();
    b->textFrame({36, 300, 400, 340}, u"Framed");
    const UIDRef framed = b->currentStory();
    plat::Value dict = plat::Value::dictionary();
    plat::Value src = plat::Value::array();
    plat::Value dst = plat::Value::array();
    // A graphic frame's UID, then a text, then a pair whose backup is a story with frames.
    src.append(plat::Value(textFrame.GetUID()));
    dst.append(plat::Value(story.GetUID()));
    src.append(plat::Value("junk"));
    dst.append(plat::Value(story.GetUID()));
    dict.set("srcStory", src);
    dict.set("dstStory", dst);
    // Neither entry is a frame that may be emptied: the first is a story, the second a frame that
    // holds text.
    plat::Value links = plat::Value::array();
    links.append(plat::Value(story.GetUID()));
    links.append(plat::Value(textFrame.GetUID()));
    dict.set("links", links);
    // The full dump is compared, including the header with the next free UID, so the skipped
    // entries may not use up even one UID.
    const std::string before = host::dump(b->db());
    qv::restoreNumberedStories(b->db(), dict);
    qv::removePlacedImages(b->db(), dict);
    EXPECT_EQ(host::dump(b->db()), before);
    // Turns the first pair into a valid one, with framed as the backup of story. The arrays are
    // already in dict, and the test relies on these changes being seen through it.
    dst.set(0, plat::Value(framed.GetUID()));
    src.set(0, plat::Value(story.GetUID()));
    qv::cleanupFrameProcessing(b->db(), dict);
    EXPECT_EQ(textOf(story), "Framed\r");
    // Cleanup copies the backup into the story, but this backup is itself shown in a frame, so it
    // must remain and not be deleted like a backup made by setup.
    EXPECT_EQ(textOf(framed), "Framed\r");
}

TEST_F(FrameProcessing, PreviewOnStepsOffLeavesTheDocumentAsItWas) {
    const std::string logo = logoCopy();
    b->pages(1);
    numberedText(1);
    numberedText(2, u"Dear <<Name>>,\rsee you");
    b->textFrame({36, 600, 400, 640}, u"Static");
    boundFrame(1, "Photo");
    std::vector<std::vector<std::pair<std::string, std::string>>> rows;
    for (int i = 0; i < 6; ++i) {
        rows.push_back({{"Name", "R" + std::to_string(i)}, {"Photo", logo}});
    }
    UIDRef doc = b->doc();
    // Taken before setup, which already adds backup stories to the document. The dump therefore
    // also proves that cleanup removes them again.
    const std::string before = dumpBelowHeader(b->db());
    const host::UID nextBefore = b->db()->GetNextUID();
    plat::Value dict = mergeDict(recordsOf(rows), 1, 2);
    ASSERT_TRUE(qv::setupFrameProcessing(doc, dict));
    // Six records at two per copy give three copies, and with one page the copy number is also the
    // page index. Frame 1 takes rows 0, 2 and 4, frame 2 rows 1, 3 and 5.
    for (int copy = 0; copy < 3; ++copy) {
        qv::processFrames(b->db(), dict, copy);
    }
    qv::cleanupFrameProcessing(b->db(), dict);
    EXPECT_EQ(dumpBelowHeader(b->db()), before);
    // UIDs used during the preview are not handed out again, so the counter stays ahead after
    // cleanup. This is why the comparison above leaves out the header line.
    EXPECT_GT(b->db()->GetNextUID(), nextBefore);
}

} // namespace
