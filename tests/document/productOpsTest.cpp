/*
 * Covers the operations on numbered frames: counting and enumerating them, placing pictures,
 * producing barcode PDFs, removing static frames, and handling spreads, stories, printing flags
 * and output paths. Tests build a small document, call one operation and then look at the items,
 * the host preferences or the number of host commands issued, which shows that refused input runs
 * no command. Tables that need a clean state reset the host and rebuild the document for each row.
 * The barcode tests run a real program and look at the file it leaves. The last test needs no
 * document and works on the global bundle instead.
 */
#include "document/productOps.h"

#include "PageItemFixture.h"
#include "document/dataNode.h"
#include "document/documents.h"
#include "document/enumerations.h"
#include "foundation/pathUtils.h"
#include "foundation/strings.h"
#include "host/Application.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/ISpread.h"
#include "host/Types.h"
#include "host/pageItemUtils.h"
#include "support/pdfBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using host::UIDRef;
namespace fs = std::filesystem;
namespace kCmd = host::kCmd;

// The barcode tool from the build's binary directory; the tests below start it as a separate
// process.
const std::string kProgram = std::string(QV_BIN_DIR) + "/barcode";

// Objects are numbered by position: 1 is the catalog, 2 the page tree, and pages start at 3. Three
// pages give the kids "3 0 R 4 0 R 5 0 R " and a count of 3.
std::string pagesPdf(int pages) {
    std::string kids;
    std::vector<std::string> objects = {"<</Type /Catalog /Pages 2 0 R>>", ""};
    for (int i = 0; i < pages; ++i) {
        kids += std::to_string(3 + i) + " 0 R ";
        objects.push_back("<</Type /Page /Parent 2 0 R /MediaBox [0 0 100 100]>>");
    }
    // The tree's slot was held by an empty string so the pages kept their numbers; it can be
    // filled once all the kids are known.
    objects[1] = "<</Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + ">>";
    return qvtest::buildPdf(objects, "/Root 1 0 R");
}

void writeFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

int placePage() {
    return host::GetApplication().workspacePrefs()->pdfPlacePage;
}

// The context must point to an int. Returning true lets the enumeration carry on to the next item.
bool countBox(const UIDRef& /*item*/, void* context) {
    ++*static_cast<int*>(context);
    return true;
}

class ProductOpsTest : public PageItemTest {
protected:
    void TearDown() override {
        // The spy captures a test's local counter by reference, so it has to be removed when the
        // test ends, also after a failed assertion.
        qv::setPDFOpenSpyForTesting(nullptr);
        PageItemTest::TearDown();
    }
    void number(const UIDRef& item, int n) { qv::setFrameNumberForFrame(item, n); }
};

// The "max" is the length of the first run of consecutive positive numbers, wherever it starts: 1,
// 2, 5 gives 2, and 4 alone gives 1. The unique count takes every distinct positive number, so 1,
// 2, 5 gives 3. Values of 0 and -1 count in neither.
TEST_F(ProductOpsTest, FrameNumbersFirstRunAndDistinctCount) {
    struct Row {
        const char* label;
        std::vector<int> numbers;
        int max;
        int unique;
    };
    const std::vector<Row> rows = {
        {"1 2 3", {1, 2, 3}, 3, 3}, {"1 2 5", {1, 2, 5}, 2, 3}, {"2 3", {2, 3}, 2, 2},
        {"4", {4}, 1, 1},           {"none", {}, 0, 0},         {"-1 and 0", {-1, 0, 2}, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // A fresh host and document per row keep the numbers of earlier rows out of the count.
        host::testing::resetHost();
        b.emplace(true);
        b->pages(1);
        for (const int n : row.numbers) {
            b->graphicFrame({0, 0, 50, 50});
            number(b->last(), n);
        }
        EXPECT_EQ(qv::maxFrameNumberForDoc(b->doc()), row.max);
        EXPECT_EQ(qv::uniqueFrameNumbersForDoc(b->doc()), row.unique);
    }
}

TEST_F(ProductOpsTest, AnchoredNumbersCountGroupedDoNot) {
    b->pages(1).graphicFrame({0, 0, 50, 50}).graphicFrame({60, 0, 100, 50});
    // The frames are numbered before grouping, while positions 0 and 1 in the item list still
    // refer to them.
    number(b->items().GetRef(0), 7);
    number(b->items().GetRef(1), 8);
    b->group(2);
    b->textFrame({0, 100, 200, 200}, u"ab");
    b->inlineFrame(1, 10, 10);
    number(b->last(), 3);
    // The 7 and 8 inside the group are skipped; the 3 anchored in the text is found.
    EXPECT_EQ(qv::frameNumberIndexSet(b->doc()), (std::set<std::size_t>{3}));
}

// A callback can meet the same anchored item more than once, so code that counts visits must
// remove duplicates, as the number functions do.
TEST_F(ProductOpsTest, ThreadedStoryVisitsAnchoredTwiceCountsOnce) {
    b->pages(1).textFrame({0, 0, 100, 100}, u"ab").textFrame({0, 200, 100, 300}).thread();
    b->inlineFrame(1, 10, 10);
    number(b->last(), 1);
    int visits = 0;
    qv::EnumMyBoxes(b->doc(), countBox, &visits);
    EXPECT_EQ(visits, 4); // two frames, the anchored item once per frame
    EXPECT_EQ(qv::uniqueFrameNumbersForDoc(b->doc()), 1);
    EXPECT_EQ(qv::maxFrameNumberForDoc(b->doc()), 1);
}

// The page preference is the index plus one, so index 4 gives page 5. A one-page PDF uses page 1
// whatever the index, and a negative index gives page 1 without opening the file as a PDF.
TEST_F(ProductOpsTest, PlaceImageInFrame) {
    const fs::path onePage = dir / "one.pdf";
    // The upper-case extension checks that a PDF is recognised regardless of case.
    const fs::path threePages = dir / "X.PDF";
    writeFile(onePage, pagesPdf(1));
    writeFile(threePages, pagesPdf(3));
    struct Row {
        const char* label;
        std::string path;
        int index;
        int page;   // the place preference afterwards
        int opened; // times opened as PDF
    };
    const std::vector<Row> rows = {
        {"1-page PDF, index 4", onePage.string(), 4, 1, 1},
        {"3-page PDF upper case, index 4", threePages.string(), 4, 5, 1},
        {"index -1", threePages.string(), -1, 1, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        host::testing::resetHost();
        b.emplace(true);
        b->pages(1).graphicFrame({0, 0, 80, 40});
        int opened = 0;
        qv::setPDFOpenSpyForTesting([&](const std::string&) { ++opened; });
        UIDRef frame = b->last();
        EXPECT_EQ(qv::placeImageInFrame(frame, row.path, row.index), 0);
        EXPECT_EQ(placePage(), row.page);
        EXPECT_EQ(opened, row.opened);
        // On success the caller's reference has been changed to another item, while b->last()
        // still names the original frame.
        EXPECT_NE(frame, b->last());
        // The setting stays for the next place.
        EXPECT_EQ(placePage(), row.page);
    }
}

TEST_F(ProductOpsTest, PlacedPNGReplacesReferenceAndFits) {
    b->pages(1).graphicFrame({10, 10, 90, 50});
    UIDRef frame = b->last();
    ASSERT_EQ(qv::placeImageInFrame(frame, pngCopy(), -1), 0);
    EXPECT_NE(frame, b->last());
    // After placing, the reference names the content and the original frame is its parent. Code
    // that still needs the frame must go through the parent or keep a copy.
    EXPECT_EQ(qv::getParentRef(frame), b->last());
    const auto content = host::pathBounds(frame);
    const auto box = host::pathBounds(b->last());
    // Both bounds may be absent, so they are tested before being dereferenced.
    ASSERT_TRUE(content && box);
    EXPECT_DOUBLE_EQ(content->left, box->left);
    EXPECT_DOUBLE_EQ(content->top, box->top);
    EXPECT_DOUBLE_EQ(content->right, box->right);
    EXPECT_DOUBLE_EQ(content->bottom, box->bottom);
}

TEST_F(ProductOpsTest, MissingFileLeavesReferenceAndRunsNoFit) {
    b->pages(1).graphicFrame({0, 0, 80, 40});
    UIDRef frame = b->last();
    // The result is 1, not 0, and the reference still names the frame. Neither the place nor the
    // fit command has run, so the frame is untouched.
    EXPECT_EQ(qv::placeImageInFrame(frame, (dir / "gone.png").string(), -1), 1);
    EXPECT_EQ(frame, b->last());
    EXPECT_EQ(host::testing::commandCount(kCmd::kFitContent), 0);
    EXPECT_EQ(host::testing::commandCount(kCmd::kPlaceInFrame), 0);
}

// The file name is built from the digits alone, so the prefix "EAN:" and the "../" and "/" around
// the code drop out and all three spellings lead to the same file.
TEST_F(ProductOpsTest, BarcodeFileNames) {
    b->pages(1).graphicFrame({0, 0, 120, 80});
    const std::string expected = *qv::temporaryPath(std::string("4006381333931"), "pdf");
    for (const char* code : {"4006381333931", "EAN:4006381333931", "../4006381333931/"}) {
        SCOPED_TRACE(code);
        // Removes the previous round's file, so the one found afterwards must come from this call.
        fs::remove(expected);
        EXPECT_EQ(qv::pdfPathWithEANCode(kProgram, std::string(code), b->last()), expected);
        EXPECT_TRUE(fs::is_regular_file(expected));
    }
    EXPECT_EQ(qv::pdfPathWithEANCode(kProgram, std::string("abc"), b->last()), std::nullopt);
    // With no program to run, the text comes back unchanged instead of a path.
    EXPECT_EQ(qv::pdfPathWithEANCode(std::nullopt, std::string("abc"), b->last()),
              std::string("abc"));
}

TEST_F(ProductOpsTest, NoDigitStartsNothing) {
    b->pages(1).graphicFrame({0, 0, 120, 80});
    const fs::path marker = dir / "ran";
    const fs::path tool = dir / "tool";
    writeFile(tool, "#!/bin/sh\ntouch '" + marker.string() + "'\n");
    // The script must be executable; otherwise the marker would be missing even if a start had
    // been tried.
    fs::permissions(tool, fs::perms::owner_all);
    EXPECT_EQ(qv::pdfPathWithEANCode(tool.string(), std::string("abc"), b->last()), std::nullopt);
    EXPECT_FALSE(fs::exists(marker));
}

TEST_F(ProductOpsTest, StaleBarcodeReplacedAndBadCheckDigitLeavesNone) {
    b->pages(1).graphicFrame({0, 0, 120, 80});
    const std::string path = *qv::temporaryPath(std::string("4006381333931"), "pdf");
    // An old file under the same name must not be taken for the new barcode. The check below for
    // "%PDF" at position 0 shows that it was overwritten.
    writeFile(path, "stale");
    ASSERT_EQ(qv::pdfPathWithEANCode(kProgram, std::string("4006381333931"), b->last()), path);
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.rfind("%PDF", 0), 0U);

    // The last digit of an EAN-13 is a check digit. For 400638133393 the weighted sum is 20 + 3 *
    // 23 = 89, so the digit is 1 and a final 2 is wrong.
    const std::string bad = *qv::temporaryPath(std::string("4006381333932"), "pdf");
    writeFile(bad, "stale");
    // The path is returned even though no barcode was made, and the old file is gone. Callers have
    // to check that the file exists.
    EXPECT_EQ(qv::pdfPathWithEANCode(kProgram, std::string("4006381333932"), b->last()), bad);
    EXPECT_FALSE(fs::exists(bad));
}

// Number 0 marks a frame as static and it is deleted; -1 and 1 both keep theirs.
TEST_F(ProductOpsTest, RemoveStaticFramesKeepsNumberedAndNegative) {
    b->pages(1)
        .graphicFrame({0, 0, 10, 10})
        .graphicFrame({20, 0, 30, 10})
        .graphicFrame({40, 0, 50, 10});
    // The references are taken before the call, since positions in the item list shift once a
    // frame is deleted.
    const UIDRef keptNegative = b->items().GetRef(0);
    const UIDRef deleted = b->items().GetRef(1);
    const UIDRef keptNumbered = b->items().GetRef(2);
    number(keptNegative, -1);
    number(deleted, 0);
    number(keptNumbered, 1);
    qv::removeStaticFrames(b->doc());
    EXPECT_TRUE(b->db()->instantiate(keptNegative.GetUID()) != nullptr);
    EXPECT_TRUE(b->db()->instantiate(keptNumbered.GetUID()) != nullptr);
    EXPECT_TRUE(b->db()->instantiate(deleted.GetUID()) == nullptr);
}

// The second document is built without a window. Passing its frame clears the document in front
// instead and leaves its own frame alone. The front frame was never numbered, so an unset number
// counts as static too.
TEST_F(ProductOpsTest, RemoveStaticFramesOfWindowlessItemDeletesOnlyInFront) {
    b->pages(1).graphicFrame({0, 0, 10, 10});
    const UIDRef frontFrame = b->last();
    host::testing::DocBuilder other(false);
    other.pages(1).graphicFrame({0, 0, 10, 10});
    const UIDRef otherFrame = other.last();
    qv::removeStaticFrames(otherFrame);
    EXPECT_TRUE(b->db()->instantiate(frontFrame.GetUID()) == nullptr);
    EXPECT_TRUE(other.db()->instantiate(otherFrame.GetUID()) != nullptr);
}

TEST_F(ProductOpsTest, PrintingCommands) {
    b->pages(1).graphicFrame({0, 0, 10, 10});
    // An empty list must not issue a command at all.
    qv::setPrintingForFrames(b->doc(), plat::Value::array(), false);
    EXPECT_EQ(host::testing::commandCount(kCmd::kSetNonPrinting), 0);
    plat::Value uids = plat::Value::array();
    // Frames are passed as plain UID numbers, and the document reference says which database they
    // belong to.
    uids.append(plat::Value(static_cast<int64_t>(b->last().GetUID())));
    qv::setPrintingForFrames(b->doc(), uids, false);
    EXPECT_EQ(host::testing::commandCount(kCmd::kSetNonPrinting), 1);
    EXPECT_FALSE(qv::frameIsPrinting(b->last()));
    qv::setPrintingForFrame(b->last(), true);
    EXPECT_TRUE(qv::frameIsPrinting(b->last()));
}

TEST_F(ProductOpsTest, FrameTests) {
    b->pages(1)
        .graphicFrame({0, 0, 10, 10})
        .textFrame({0, 20, 10, 30})
        .graphicFrame({0, 40, 10, 50});
    // The picture goes into the frame added last, which leaves the first one empty.
    b->image(pngCopy());
    const UIDRef empty = b->items().GetRef(0);
    const UIDRef text = b->items().GetRef(1);
    const UIDRef filled = b->items().GetRef(2);
    EXPECT_TRUE(qv::isEmptyPictureFrame(empty));
    EXPECT_FALSE(qv::isEmptyPictureFrame(filled));
    // A reference without a database answers false, even though its UID belongs to an empty frame.
    EXPECT_FALSE(qv::isEmptyPictureFrame(UIDRef(nullptr, empty.GetUID())));
    EXPECT_FALSE(qv::isMyFrame(filled));
    plat::Value uids = plat::Value::array();
    for (const UIDRef& r : {empty, text, filled}) {
        uids.append(plat::Value(static_cast<int64_t>(r.GetUID())));
    }
    EXPECT_EQ(qv::validFramesCnt(b->db(), uids), 2);
    EXPECT_EQ(qv::emptyFramesCnt(b->db(), uids), 1);
    // The value passed here is the text frame's UID, not a frame number set on it.
    EXPECT_EQ(qv::frameWithNumber(uids.at(1), b->doc()), text);
}

// The folder is made beside the template, whose own file is never written here, so only its path
// matters. The second call must reuse the folder and keep what is inside.
TEST_F(ProductOpsTest, OutputPathCreatesFolderOnce) {
    const std::string templ = (dir / "letter.qvd").string();
    const auto path = qv::outputPath(templ);
    ASSERT_EQ(path, (dir / "Quorvane").string());
    EXPECT_TRUE(fs::is_directory(*path));
    writeFile(dir / "Quorvane" / "keep", "x");
    EXPECT_EQ(qv::outputPath(templ), path);
    EXPECT_TRUE(fs::exists(dir / "Quorvane" / "keep"));
}

TEST_F(ProductOpsTest, TmpPathForDoc) {
    const auto tmp = qv::temporaryPath(std::nullopt, std::nullopt);
    ASSERT_TRUE(tmp);
    // Without a document the result is the temporary folder itself.
    EXPECT_EQ(qv::tmpPathForDoc(UIDRef::gNull), tmp);
    // Appending ".." would lead out of the temporary folder, so such a name gives no path.
    b->db()->document()->SetName(host::PMString(u".."));
    EXPECT_EQ(qv::tmpPathForDoc(b->doc()), std::nullopt);
    b->db()->document()->SetName(host::PMString(u"Untitled-1"));
    EXPECT_EQ(qv::tmpPathForDoc(b->doc()), *tmp + "/Untitled-1");
}

// The setter returns the previous value: false on the first call, then the true that was just
// stored.
TEST_F(ProductOpsTest, ShowPreviewPreference) {
    EXPECT_FALSE(qv::setShowPreviewAfterPDFExport(true));
    EXPECT_TRUE(host::GetApplication().workspacePrefs()->viewPDFAfterExport);
    EXPECT_TRUE(qv::setShowPreviewAfterPDFExport(false));
}

// Moving shifts the origin by a fixed offset and leaves the last two values alone, so they are a
// width and height, not a right and bottom edge.
TEST_F(ProductOpsTest, OMRRect) {
    const qv::MyRect moved = qv::omrRectForPoint({1, 2}, true);
    EXPECT_EQ(moved, qv::MyRect(1 + 8.503936767578125f, 2 + 25.511810302734375f, 28.91338539123535f,
                                63.720001220703125f));
    EXPECT_EQ(qv::omrRectForPoint({1, 2}, false),
              qv::MyRect(1, 2, 28.91338539123535f, 63.720001220703125f));
}

TEST_F(ProductOpsTest, CreateOMRFrameNumbersIt) {
    b->pages(1);
    // Takes no document and works on the one in front, where the new frame gets number 1.
    qv::createOMRFrame();
    EXPECT_EQ(qv::maxFrameNumberForDoc(b->doc()), 1);
    int omr = 0;
    qv::EnumMyBoxes(
        b->doc(),
        [](const UIDRef& item, void* c) {
            *static_cast<int*>(c) += qv::isOMRFrame(item) ? 1 : 0;
            return true;
        },
        &omr);
    EXPECT_EQ(omr, 1);
}

// Three spreads are added by a single command, taking the count from 1 to 4. A rectangle without
// width is refused.
TEST_F(ProductOpsTest, CreateSpreadsOneCommand) {
    b->pages(1, 300, 400);
    EXPECT_TRUE(qv::createSpreads(b->doc(), {0, 0, 200, 100}, b->doc(), 3));
    EXPECT_EQ(host::testing::commandCount(kCmd::kNewSpread), 1);
    EXPECT_EQ(qv::spreadCntForDoc(b->doc()), 4);
    EXPECT_FALSE(qv::createSpreads(b->doc(), {0, 0, 0, 100}, b->doc(), 1));
}

TEST_F(ProductOpsTest, StoriesAndSpreads) {
    b->pages(2).textFrame({0, 0, 100, 100}, u"source");
    const UIDRef source = b->currentStory();
    const UIDRef copy = qv::createStory(b->doc());
    ASSERT_NE(copy.GetDataBase(), nullptr);
    qv::copyStory(source, copy);
    EXPECT_EQ(host::testing::commandCount(kCmd::kCopyStory), 1);
    host::testing::DocBuilder other(false);
    other.pages(1).textFrame({0, 0, 10, 10}, u"x");
    // Source and target are in different databases, so no command is issued and the count stays at
    // 1.
    qv::copyStory(source, other.currentStory());
    EXPECT_EQ(host::testing::commandCount(kCmd::kCopyStory), 1);
    qv::deleteStory(copy);
    EXPECT_EQ(host::testing::commandCount(kCmd::kDeleteStory), 1);
    // An empty list is dropped before it reaches the host; a list with the second spread runs one
    // command and leaves one spread.
    qv::deleteSpreads(host::UIDList(b->db()));
    EXPECT_EQ(host::testing::commandCount(kCmd::kDeleteSpreads), 0);
    qv::deleteSpreads(host::UIDList(b->spread(1)));
    EXPECT_EQ(host::testing::commandCount(kCmd::kDeleteSpreads), 1);
    EXPECT_EQ(qv::spreadCntForDoc(b->doc()), 1);
}

} // namespace

namespace {

// Without a bundle the existing entry is kept; once a bundle holds a "barcode" resource, its path
// replaces the entry.
TEST(ProductOpsBarcodePath, SetFromTheBundleResourceOnly) {
    qv::gBundle.reset();
    plat::Value dict = plat::Value::dictionary();
    dict.set("barcode", plat::Value("kept"));
    qv::setBarcodePath(dict);
    EXPECT_EQ(dict.get("barcode").stringValue(), std::string("kept"));

    const auto bundle = qvtest::makeTempDir("bundle");
    std::filesystem::create_directories(bundle / "Resources");
    std::ofstream(bundle / "Resources" / "barcode") << "#!/bin/sh\n";
    qv::setupCocoa(plat::Bundle::atPath(bundle));
    qv::setBarcodePath(dict);
    // The bundle is global, so it is cleared here to keep it from reaching other tests.
    qv::gBundle.reset();
    EXPECT_EQ(dict.get("barcode").stringValue(), (bundle / "Resources" / "barcode").string());
}

} // namespace
