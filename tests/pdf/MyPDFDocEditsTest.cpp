/*
 * Runs whole-document edits such as deleting, reversing, scaling, cropping and adding pages, then
 * checks both the objects in memory and the files written from them. Small source files are
 * assembled as text, loaded through the document class, edited and saved beside the input in a
 * temporary directory. The outside tools qpdf, pdfinfo and pdftotext then read the result, so a
 * fault that reading and writing share would not hide itself. Helpers supply one-letter pages,
 * whose text shows the page order.
 */
#include "pdf/MyPDFDoc.h"

#include "pdf/MyPDFArray.h"
#include "pdf/MyPDFNumber.h"
#include "pdf/MyPDFStream.h"
#include "pdf/documentEdits.h"

#include "commandOutput.h"
#include "qpdfCheck.h"
#include "support/TestEnvironment.h"
#include "support/pdfBuilder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

using namespace qv;

// Pages whose content draws their own letter, one flat Kids level.
std::string lettersPdf(const std::vector<std::string>& letters) {
    // Objects are numbered by their place in this list, starting at 1. The second slot stays empty
    // until the loop has gathered the page references.
    std::vector<std::string> objects = {"<</Type /Catalog /Pages 2 0 R>>", ""};
    std::string kids;
    // Each letter takes two objects, a page and its content, starting at 3. For three letters the
    // pages are 3, 5 and 7, the contents 4, 6 and 8, and the font is 9.
    const std::size_t fontObj = 3 + 2 * letters.size();
    for (std::size_t i = 0; i < letters.size(); ++i) {
        const std::size_t pageObj = 3 + 2 * i;
        kids += std::to_string(pageObj) + " 0 R ";
        objects.push_back("<</Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents " +
                          std::to_string(pageObj + 1) + " 0 R /Resources <</Font <</F1 " +
                          std::to_string(fontObj) + " 0 R>>>>>>");
        objects.push_back(
            qvtest::pdfStream("", "BT /F1 24 Tf 20 100 Td (" + letters[i] + ") Tj ET"));
    }
    // The page tree root can be filled in only now, when the list of kids is complete.
    objects[1] =
        "<</Type /Pages /Kids [" + kids + "] /Count " + std::to_string(letters.size()) + ">>";
    // Has to be added last so that its place matches the number computed in fontObj.
    objects.push_back("<</Type /Font /Subtype /Type1 /BaseFont /Helvetica>>");
    return qvtest::buildPdf(objects, "/Root 1 0 R");
}

std::string pageText(const std::filesystem::path& file, int page) {
    std::string text = qvtest::commandOutput("pdftotext -f " + std::to_string(page) + " -l " +
                                             std::to_string(page) + " '" + file.string() + "' -");
    // Line ends, form feeds and blanks come from the text extraction, not from the page, so they
    // are dropped and one letter is left to compare.
    std::erase_if(text, [](char c) { return c == '\n' || c == '\f' || c == ' '; });
    return text;
}

std::filesystem::path writeLetters(const std::string& label,
                                   const std::vector<std::string>& letters) {
    const auto file = qvtest::makeTempDir(label) / "in.pdf";
    qvtest::writeFile(file, lettersPdf(letters));
    return file;
}

std::vector<double> boxValues(const std::shared_ptr<MyPDFArray>& box) {
    std::vector<double> out;
    for (const auto& child : box->children()) {
        // The box must exist and hold numbers only, because the result of the cast is used without
        // a test.
        out.push_back(std::dynamic_pointer_cast<MyPDFNumber>(child)->floatValue());
    }
    return out;
}

TEST(MyPDFDocEdits, DeleteLastPageKeepsAOnePageDocumentAndDropsTheLastOtherwise) {
    {
        const auto file = writeLetters("del1", {"A"});
        auto doc = MyPDFDoc::pdfDocWithPath(file.string());
        // The sole page stays, and the rebuild then returns false because there is no change to
        // carry out.
        doc->deleteLastPage();
        EXPECT_EQ(doc->pages().size(), 1u);
        EXPECT_FALSE(doc->rebuildPDFObjs());
    }
    const auto file = writeLetters("del3", {"A", "B", "C"});
    auto doc = MyPDFDoc::pdfDocWithPath(file.string());
    doc->deleteLastPage();
    // The shorter page list and the new count are read only after this call, whose true result
    // says that something was rebuilt.
    EXPECT_TRUE(doc->rebuildPDFObjs());
    ASSERT_EQ(doc->pages().size(), 2u);
    EXPECT_EQ(doc->pagesObj()->count(), 2);
    const auto out = file.parent_path() / "out.pdf";
    ASSERT_TRUE(doc->writeToFile(out.string()));
    EXPECT_EQ(qvtest::qpdfCheck(out), 0);
    EXPECT_EQ(qvtest::commandOutput("pdfinfo '" + out.string() + "' | grep Pages"),
              "Pages:           2\n");
    // Reading B from page 2 shows that C was the page dropped, which the count alone would not
    // prove.
    EXPECT_EQ(pageText(out, 2), "B");
}

TEST(MyPDFDocEdits, DeleteLastPageOnAPathWritesOnlyACleanLoadWithAPageToLose) {
    const auto dir = qvtest::makeTempDir("delpath");
    const auto two = dir / "two.pdf";
    qvtest::writeFile(two, lettersPdf({"A", "B"}));
    // The version taking a path edits the file in place, so the same name is checked afterwards.
    deleteLastPage(two.string());
    EXPECT_EQ(qvtest::qpdfCheck(two), 0);
    EXPECT_EQ(qvtest::commandOutput("pdfinfo '" + two.string() + "' | grep Pages"),
              "Pages:           1\n");

    // Inputs that must come back byte for byte: a single page has nothing to lose, and plain text
    // does not load as a PDF. Comparing the bytes also catches a harmless-looking rewrite of the
    // same document.
    struct Row {
        const char* label;
        std::string name;
        std::string bytes;
    } rows[] = {
        {"one page", "one.pdf", lettersPdf({"A"})},
        {"not a PDF", "text.pdf", "not a pdf at all"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        qvtest::writeFile(dir / row.name, row.bytes);
        deleteLastPage((dir / row.name).string());
        EXPECT_EQ(qvtest::readFile(dir / row.name), row.bytes);
    }
    // A path with no file must not lead to one being created.
    deleteLastPage((dir / "missing.pdf").string());
    EXPECT_FALSE(std::filesystem::exists(dir / "missing.pdf"));
}

TEST(MyPDFDocEdits, RevertPagesWritesTheReverseOrderAndKeepsThePageList) {
    const auto file = writeLetters("rev", {"A", "B", "C"});
    auto doc = MyPDFDoc::pdfDocWithPath(file.string());
    // Takes a copy of the list, so the comparison after the call is against the old state and not
    // the list with itself.
    const auto before = doc->pages();
    doc->revertPages();
    EXPECT_EQ(doc->pages(), before);
    const auto out = file.parent_path() / "out.pdf";
    ASSERT_TRUE(doc->writeToFile(out.string()));
    EXPECT_EQ(qvtest::qpdfCheck(out), 0);
    // The three letters are joined in file order, so CBA proves the reversal reached the written
    // page tree.
    EXPECT_EQ(pageText(out, 1) + pageText(out, 2) + pageText(out, 3), "CBA");
    // The page list still has the old order: rebuilding from it restores it.
    doc->rebuildPageList(0);
    ASSERT_TRUE(doc->writeToFile(out.string()));
    EXPECT_EQ(pageText(out, 1) + pageText(out, 2) + pageText(out, 3), "ABC");
}

TEST(MyPDFDocEdits, ScaleDocScalesContentAndOwnBoxes) {
    auto doc = MyPDFDoc::pdfDoc();
    const auto page = doc->addPageWithRect({0, 0, 600, 800});
    std::dynamic_pointer_cast<MyPDFStream>(page->contents())->setData("0 0 10 10 re f");
    // A new page comes with a crop box of its own; it is removed to leave the media box as the one
    // to scale.
    page->setObject(nullptr, "CropBox");
    doc->scaleDoc(0.5);
    EXPECT_EQ(boxValues(page->getBoxRectObj("MediaBox")), (std::vector<double>{0, 0, 300, 400}));
    // The scaling matrix goes in front of the old content, so it applies to everything drawn after
    // it. Its factors are printed with six decimals.
    EXPECT_EQ(std::dynamic_pointer_cast<MyPDFStream>(page->contents())->data(),
              "0.500000 0 0 0.500000 0 0 cm\n0 0 10 10 re f");
    const auto out = qvtest::makeTempDir("scale") / "out.pdf";
    ASSERT_TRUE(doc->writeToFile(out.string()));
    EXPECT_EQ(qvtest::qpdfCheck(out), 0);
}

TEST(MyPDFDocEdits, ScalePageLeavesUndecodedContentAloneAndScalesBoxesWithoutContent) {
    auto doc = MyPDFDoc::pdfDoc();
    const auto encoded = doc->addPageWithRect({0, 0, 100, 100});
    auto stream = std::dynamic_pointer_cast<MyPDFStream>(encoded->contents());
    stream->setData("x\x9c\x01\x02");
    // Marks the bytes as still encoded. A matrix written in front of them would not be read as an
    // operator, so the page must be left as it is.
    stream->setDataFormat(MyPDFStream::kFiltered);
    const auto bare = doc->addPageWithRect({0, 0, 100, 100});
    bare->setContents(nullptr);
    // The encoded page keeps its boxes too, since changing them without the content would make the
    // two disagree. The bare page has no content to match, so its boxes grow from 100 by 100 to
    // 200 by 300.
    doc->scaleDocByX(2, 3);
    EXPECT_EQ(stream->data(), "x\x9c\x01\x02");
    EXPECT_EQ(boxValues(encoded->getBoxRectObj("MediaBox")), (std::vector<double>{0, 0, 100, 100}));
    EXPECT_EQ(boxValues(bare->getBoxRectObj("MediaBox")), (std::vector<double>{0, 0, 200, 300}));
    EXPECT_EQ(boxValues(bare->getBoxRectObj("CropBox")), (std::vector<double>{0, 0, 200, 300}));
}

TEST(MyPDFDocEdits, ScaleToSizeGivesEachPageItsOwnCopyOfAnInheritedBox) {
    // Two pages share the root's media box; their trim boxes differ.
    const std::string bytes = qvtest::buildPdf(
        {"<</Type /Catalog /Pages 2 0 R>>",
         "<</Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 400 400]>>",
         "<</Type /Page /Parent 2 0 R /TrimBox [0 0 100 200] /Contents 5 0 R>>",
         "<</Type /Page /Parent 2 0 R /TrimBox [0 0 200 400] /Contents 6 0 R>>",
         qvtest::pdfStream("", "0 0 1 1 re f"), qvtest::pdfStream("", "0 0 1 1 re f")},
        "/Root 1 0 R");
    const auto dir = qvtest::makeTempDir("tosize");
    qvtest::writeFile(dir / "in.pdf", bytes);
    auto doc = MyPDFDoc::pdfDocWithPath((dir / "in.pdf").string());
    ASSERT_EQ(doc->pages().size(), 2u);
    // Kept so that the root's own array can be checked after the edit. Scaling it in place would
    // change both pages at once and apply the second factor on top of the first.
    const auto rootBox = doc->pagesObj()->getBoxRectObj("MediaBox");
    // Width and height are scaled separately, by target over trim size. Page 1 gets 100/100 = 1
    // and 100/200 = 0.5, so its 400 by 400 media box becomes 400 by 200. Page 2 gets 0.5 and 0.25,
    // which gives 200 by 100.
    doc->scaleDocToSize({100, 100});
    EXPECT_EQ(boxValues(rootBox), (std::vector<double>{0, 0, 400, 400}));
    EXPECT_EQ(boxValues(doc->pages()[0]->getBoxRectObj("MediaBox")),
              (std::vector<double>{0, 0, 400, 200}));
    EXPECT_EQ(boxValues(doc->pages()[1]->getBoxRectObj("MediaBox")),
              (std::vector<double>{0, 0, 200, 100}));
    ASSERT_TRUE(doc->writeToFile((dir / "out.pdf").string()));
    EXPECT_EQ(qvtest::qpdfCheck(dir / "out.pdf"), 0);
    const std::string info =
        qvtest::commandOutput("pdfinfo -box -f 1 -l 2 '" + (dir / "out.pdf").string() + "'");
    EXPECT_NE(info.find("Page    1 size:  400 x 200 pts"), std::string::npos) << info;
    EXPECT_NE(info.find("Page    2 size:  200 x 100 pts"), std::string::npos) << info;
}

TEST(MyPDFDocEdits, CropToTrimBoxChangesOnlyPagesWhoseCropDiffers) {
    auto doc = MyPDFDoc::pdfDoc();
    const auto same = doc->addPageWithRect({0, 0, 100, 100});
    const auto sameMedia = same->objectForKeyedSubscript("MediaBox");
    const auto trimmed = doc->addPageWithRect({0, 0, 100, 100});
    trimmed->setTrimBox({10, 10, 50, 60});
    doc->cropDocToTrimBox();
    // Comparing pointers shows that the box of the unchanged page was not even replaced by an
    // equal one.
    EXPECT_EQ(same->objectForKeyedSubscript("MediaBox"), sameMedia);
    // Both boxes shrink to the trim box, so the media box does not stay larger than the crop.
    EXPECT_EQ(trimmed->cropBox(), (MyPDFRect{10, 10, 50, 60}));
    EXPECT_EQ(trimmed->mediaBox(), (MyPDFRect{10, 10, 50, 60}));
}

TEST(MyPDFDocEdits, AddEmptyPagesTakesTheFirstMediaBoxAndThePosition) {
    // Position -1 appends, and so does one past the end. Two pages put in at position 0 push the
    // old page to index 2. A count of zero or below adds nothing.
    struct Row {
        const char* label;
        std::int64_t count;
        std::int64_t pos;
        std::size_t firstIndex; // where the old page ends up
        std::size_t total;
    } rows[] = {
        {"at the end", 2, -1, 0, 3},      {"at the front", 2, 0, 2, 3}, {"none", 0, 0, 0, 1},
        {"negative count", -3, -1, 0, 1}, {"past the end", 1, 9, 0, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto doc = MyPDFDoc::pdfDoc();
        const auto first = doc->addPageWithRect({0, 0, 120, 80});
        doc->addEmptyPages(row.count, row.pos);
        ASSERT_EQ(doc->pages().size(), row.total);
        EXPECT_EQ(doc->pages()[row.firstIndex], first);
        EXPECT_EQ(doc->pagesObj()->count(), static_cast<std::int64_t>(row.total));
        // Old and new pages must agree, because the added ones take their size from the first
        // page.
        for (const auto& page : doc->pages()) {
            EXPECT_EQ(page->mediaBox(), (MyPDFRect{0, 0, 120, 80}));
        }
    }
    // An empty document has no first page to take a size from, so the added page gets a zero
    // rectangle.
    auto empty = MyPDFDoc::pdfDoc();
    empty->addEmptyPages(1);
    ASSERT_EQ(empty->pages().size(), 1u);
    EXPECT_EQ(empty->pages()[0]->mediaBox(), MyPDFRect{});
}

TEST(MyPDFDocEdits, AddFontMakesAType1Dictionary) {
    // Called without a document: the font is a loose dictionary with no parent, and the caller has
    // to attach it. Both names are passed without a slash and stored with one.
    const auto font = MyPDFDoc::addFont("Helvetica-Bold", "F2");
    EXPECT_EQ(font->type(), "/Font");
    EXPECT_EQ(font->subtype(), "/Type1");
    EXPECT_EQ(font->stringForKey("Name"), "/F2");
    EXPECT_EQ(font->stringForKey("BaseFont"), "/Helvetica-Bold");
    EXPECT_EQ(font->stringForKey("Encoding"), "/MacRomanEncoding");
    EXPECT_EQ(font->parent(), nullptr);
}

TEST(MyPDFDocEdits, ColorSpacesForPageRange) {
    // Pages 1 and 3 share one colour-space dictionary; page 2 has its own.
    const std::string bytes = qvtest::buildPdf(
        {"<</Type /Catalog /Pages 2 0 R>>",
         "<</Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 /MediaBox [0 0 10 10]>>",
         "<</Type /Page /Parent 2 0 R /Resources <</ColorSpace 6 0 R>>>>",
         "<</Type /Page /Parent 2 0 R /Resources <</ColorSpace <</CS1 [/Separation /Gold "
         "/DeviceCMYK 7 0 R]>>>>>>",
         "<</Type /Page /Parent 2 0 R /Resources <</ColorSpace 6 0 R>>>>",
         "<</CS0 [/CalRGB <</WhitePoint [0.95 1 1.09]>>]>>",
         "<</FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0.2 1 0] /N 1>>"},
        "/Root 1 0 R");
    const auto dir = qvtest::makeTempDir("cs");
    qvtest::writeFile(dir / "in.pdf", bytes);
    auto doc = MyPDFDoc::pdfDocWithPath((dir / "in.pdf").string());
    ASSERT_EQ(doc->pages().size(), 3u);
    // Fetched through the pages themselves, so the comparison below is by object identity and not
    // by equal content.
    const auto shared = std::dynamic_pointer_cast<MyPDFDictionary>(doc->pages()[0]->resources())
                            ->objectForKeyedSubscript("ColorSpace");
    const auto own = std::dynamic_pointer_cast<MyPDFDictionary>(doc->pages()[1]->resources())
                         ->objectForKeyedSubscript("ColorSpace");
    // A shared dictionary is listed once, in order of first use: all pages give shared, own, but
    // starting from the second page gives own, shared. Length 0 means up to the end, and a longer
    // length is cut there. A start outside the pages gives no value at all, not an empty list.
    struct Row {
        const char* label;
        std::int64_t location;
        std::int64_t length;
        std::optional<std::vector<std::shared_ptr<MyPDFObj>>> expected;
    } rows[] = {
        {"all pages, length 0", 0, 0, std::vector{shared, own}},
        {"first only", 0, 1, std::vector{shared}},
        {"from page 2 to the end", 1, 0, std::vector{own, shared}},
        {"length past the end", 2, 50, std::vector{shared}},
        {"at the page count", 3, 0, std::nullopt},
        {"negative", -1, 2, std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(doc->colorSpacesForPageRange(row.location, row.length), row.expected);
    }
}

TEST(MyPDFDocEdits, MakePDFDocWritesAHundredPagesIntoDocuments) {
    const std::string path = makePDFDoc();
    // HOME must be set, since a path cannot be built from the null that getenv returns otherwise.
    const auto expected = std::filesystem::path(std::getenv("HOME")) / "Documents" / "a1.pdf";
    EXPECT_EQ(path, expected.string());
    EXPECT_EQ(qvtest::qpdfCheck(path), 0);
    EXPECT_EQ(qvtest::commandOutput("pdfinfo '" + path + "' | grep -E '^(Pages|Page size)'"),
              "Pages:           100\nPage size:       300 x 500 pts\n");
}

} // namespace
