/*
 * Checks how PDF files are joined, how background pages are laid under others and how page lists
 * are appended. Small documents with labelled pages and solid-colour backgrounds are built,
 * written to a temporary folder and passed to the join and merge functions. The output is then
 * judged from outside, by qpdf for structure, pdftotext for page order and pdftoppm for colours,
 * and from inside by loading it again and comparing object pointers. Failure cases look at the
 * error text and at what is left on disk, and two tests compare the count of live PDF objects
 * before and after.
 */
#include "pdf/pdfJoin.h"

#include "pdf/MyPDFArray.h"
#include "pdf/MyPDFDoc.h"
#include "pdf/MyPDFNumber.h"
#include "pdf/MyPDFStream.h"
#include "pdf/PDFError.h"

#include "alertCapture.h"
#include "commandOutput.h"
#include "qpdfCheck.h"
#include "support/TestEnvironment.h"
#include "support/pdfBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>

namespace {

using namespace qv;
using qvtest::commandOutput;
namespace fs = std::filesystem;

// Wraps a path for the shell, so spaces do not split it. The path itself must hold no single
// quote.
std::string quoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// A page of 200 x 200 points showing its label in Courier in the upper left corner.
std::shared_ptr<MyPDFDictionary> addLabelledPage(MyPDFDoc& doc, const std::string& label) {
    const auto page = doc.addPageWithRect({0, 0, 200, 200});
    // Besides the label, the page gets a black square from (150, 10) to (170, 30), which tests
    // probe to see that page content stays above a background. The font name F1 must match the key
    // set in the resources below.
    std::static_pointer_cast<MyPDFStream>(page->contents())
        ->setData("BT /F1 12 Tf 10 180 Td (" + label + ") Tj ET 0 g 150 10 20 20 re f");
    auto fonts = MyPDFDictionary::create();
    fonts->setObject(MyPDFDictionary::courier(), "F1");
    std::static_pointer_cast<MyPDFDictionary>(page->resources())->setObject(fonts, "Font");
    return page;
}

// A document of pages labelled prefix1, prefix2, ...
std::shared_ptr<MyPDFDoc> labelledDoc(const std::string& prefix, std::size_t pages) {
    auto doc = MyPDFDoc::pdfDoc();
    for (std::size_t i = 1; i <= pages; ++i) {
        addLabelledPage(*doc, prefix + std::to_string(i));
    }
    return doc;
}

// A one-page background filled with the colour ("r g b").
std::shared_ptr<MyPDFDoc> colourDoc(const std::string& rgb) {
    auto doc = MyPDFDoc::pdfDoc();
    const auto page = doc->addPageWithRect({0, 0, 200, 200});
    // The rectangle covers the whole page, so a probe anywhere on it finds the colour unless
    // something is drawn over it.
    std::static_pointer_cast<MyPDFStream>(page->contents())->setData(rgb + " rg 0 0 200 200 re f");
    return doc;
}

// A chunk file of labelled pages whose Catalog carries page labels, as an export writes it.
std::string writeChunk(const fs::path& file, const std::string& prefix, std::size_t pages) {
    auto doc = labelledDoc(prefix, pages);
    auto labels = MyPDFDictionary::create();
    auto nums = MyPDFArray::array();
    // Nums holds pairs of a starting page index and a label style. Here, decimal numbering applies
    // from page 0 on.
    nums->addObject(MyPDFNumber::number(std::int64_t{0}));
    auto style = MyPDFDictionary::create();
    style->setName("/D", "S");
    nums->addObject(style);
    labels->setObject(nums, "Nums");
    doc->catalog()->setObject(labels, "PageLabels");
    // A non-fatal check, so the path is still returned and a failed write shows up in the calling
    // test.
    EXPECT_TRUE(doc->writeToFile(file.string()));
    return file.string();
}

std::string writeDoc(MyPDFDoc& doc, const fs::path& file) {
    EXPECT_TRUE(doc.writeToFile(file.string()));
    return file.string();
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string word;
    // The stream operator skips any white space, including the form feeds pdftotext puts between
    // pages, so page breaks leave no trace in the list.
    while (in >> word) {
        out.push_back(word);
    }
    return out;
}

// Labels are unique within a document, so the list of words gives the page order as well as the
// text.
std::vector<std::string> textOf(const fs::path& file) {
    return words(commandOutput("pdftotext " + quoted(file) + " -"));
}

// The default of -1 equals no real channel value, so a failed rendering compares unequal to each
// expected colour.
struct Pixel {
    int r = -1, g = -1, b = -1;
    bool operator==(const Pixel&) const = default;
};

// The colour at (x, y) pixels from the top left of page 1 rendered at 72 dpi.
Pixel pixelAt(const fs::path& file, int page, int x, int y) {
    // At 72 dpi one pixel is one point, so a 200 x 200 point page gives 200 x 200 pixels. Without
    // an output name pdftoppm writes the image to standard output.
    const std::string ppm = commandOutput("pdftoppm -r 72 -f " + std::to_string(page) + " -l " +
                                          std::to_string(page) + " " + quoted(file));
    std::istringstream in(ppm);
    std::string magic;
    int width = 0;
    int height = 0;
    int maxValue = 0;
    in >> magic >> width >> height >> maxValue;
    // One white space character separates the header from the samples. It must be consumed so that
    // tellg gives the offset of the first sample byte.
    in.get();
    if (magic != "P6" || x >= width || y >= height) {
        return {};
    }
    // Rows run from the top, with three bytes a pixel and no padding. For (100, 100) in a 200
    // pixel wide image the offset is (100 * 200 + 100) * 3 = 60300 after the header.
    const auto start =
        static_cast<std::size_t>(in.tellg()) + static_cast<std::size_t>((y * width + x) * 3);
    if (start + 3 > ppm.size()) {
        return {};
    }
    // The casts keep samples above 127 from turning negative where char is signed.
    return {static_cast<unsigned char>(ppm[start]), static_cast<unsigned char>(ppm[start + 1]),
            static_cast<unsigned char>(ppm[start + 2])};
}

const Pixel kWhite{255, 255, 255};
const Pixel kRed{255, 0, 0};
const Pixel kBlue{0, 0, 255};

TEST(PdfJoin, MergeDocsLaysBackgroundPagesUnderInTurn) {
    auto background = MyPDFDoc::pdfDoc();
    // Two background pages for five document pages, so the backgrounds have to start over: page n
    // gets background (n - 1) % 2.
    for (const char* colour : {"1 0 0", "0 0 1"}) {
        std::static_pointer_cast<MyPDFStream>(
            background->addPageWithRect({0, 0, 200, 200})->contents())
            ->setData(std::string(colour) + " rg 0 0 200 200 re f");
    }
    auto doc = labelledDoc("p", 5);
    const auto file = qvtest::makeTempDir("mergedocs") / "out.pdf";
    mergeDocs(*background, *doc, file.string());
    EXPECT_EQ(qvtest::qpdfCheck(file), 0);
    const std::vector<Pixel> expected = {kRed, kBlue, kRed, kBlue, kRed};
    for (int page = 1; page <= 5; ++page) {
        SCOPED_TRACE(page);
        EXPECT_EQ(pixelAt(file, page, 100, 100), expected[static_cast<std::size_t>(page - 1)]);
    }
    EXPECT_EQ(textOf(file), (std::vector<std::string>{"p1", "p2", "p3", "p4", "p5"}));
    // One form per background page, shared by the pages it lies under.
    auto formOf = [&doc](std::size_t i) {
        const auto res = std::static_pointer_cast<MyPDFDictionary>(doc->pages()[i]->resources());
        return std::static_pointer_cast<MyPDFDictionary>(res->objectForKeyedSubscript("XObject"))
            ->objectForKeyedSubscript("Te1");
    };
    // Compares pointers, not contents: pages 1 and 3 must refer to the very same form object,
    // while page 2 has another one.
    EXPECT_EQ(formOf(0), formOf(2));
    EXPECT_NE(formOf(0), formOf(1));
}

TEST(PdfJoin, MergeDocsWithoutBackgroundPagesChangesNothing) {
    auto background = MyPDFDoc::pdfDoc();
    auto doc = labelledDoc("p", 2);
    const std::string before =
        std::static_pointer_cast<MyPDFStream>(doc->pages()[0]->contents())->data();
    // Without a target path no file is named, so the effect is read from the document in memory.
    mergeDocs(*background, *doc, std::nullopt);
    EXPECT_EQ(std::static_pointer_cast<MyPDFStream>(doc->pages()[0]->contents())->data(), before);
}

TEST(PdfJoin, MergePagesAppendsWithOwnBoxesAndFlattens) {
    auto docA = labelledDoc("a", 2);
    auto docB = MyPDFDoc::pdfDoc();
    // B's page inherits its MediaBox from its page-tree root.
    const auto inheriting = addLabelledPage(*docB, "b1");
    // Removes the page's own boxes, so that the size set on the page-tree root is the one that
    // applies.
    inheriting->setObject(nullptr, "MediaBox");
    inheriting->setObject(nullptr, "CropBox");
    docB->pagesObj()->setMediaBox({0, 0, 300, 200});
    const auto file = qvtest::makeTempDir("mergepages") / "out.pdf";
    mergePages(*docA, *docB, file.string());
    EXPECT_EQ(qvtest::qpdfCheck(file), 0);
    EXPECT_EQ(textOf(file), (std::vector<std::string>{"a1", "a2", "b1"}));
    EXPECT_EQ(docA->numberOfPages(), 3);
    // The page object itself moves to the first document and is not copied, so its parent has to
    // change with it.
    EXPECT_EQ(inheriting->parent(), docA->pagesObj());
    // The new parent does not carry B's 300 point width, so the inherited box must have been
    // written onto the page before it changed trees.
    EXPECT_EQ(inheriting->getBoxRect("MediaBox"), (MyPDFRect{0, 0, 300, 200}));
}

TEST(PdfJoin, MergePagesOfADocumentWithItselfDoublesItsPages) {
    auto doc = labelledDoc("a", 2);
    // Leaves the page list without spare room where the library honours the request. Appending to
    // it then moves its elements, which would upset a merge that still walks the same list.
    doc->pages().shrink_to_fit();
    // A copy of the list, since the merge changes the original.
    const auto first = doc->pages();
    const auto file = qvtest::makeTempDir("mergeself") / "out.pdf";
    mergePages(*doc, *doc, file.string());
    ASSERT_EQ(doc->pages().size(), 4u);
    EXPECT_EQ(doc->numberOfPages(), 4);
    for (std::size_t i = 0; i < 4; ++i) {
        // The second half repeats the same page objects: indices 0 to 3 map to pages 0, 1, 0, 1.
        EXPECT_EQ(doc->pages()[i], first[i % 2]);
    }
}

// The files one test works on. The paths are in join order, and the backgrounds lie in the same
// folder as the chunks, where the outputs are written too.
struct Chunks {
    fs::path dir;
    std::vector<std::string> paths;
    std::string red;
    std::string blue;
};

// Chunks of 2, 3 and 4 pages and two background files.
Chunks makeChunks(const std::string& label) {
    Chunks c;
    c.dir = qvtest::makeTempDir(label);
    c.paths = {writeChunk(c.dir / "quorvane_0.pdf", "a", 2),
               writeChunk(c.dir / "quorvane_1.pdf", "b", 3),
               writeChunk(c.dir / "quorvane_2.pdf", "c", 4)};
    c.red = writeDoc(*colourDoc("1 0 0"), c.dir / "red.pdf");
    c.blue = writeDoc(*colourDoc("0 0 1"), c.dir / "blue.pdf");
    return c;
}

const std::vector<std::string> kJoinedText = {"a1", "a2", "b1", "b2", "b3", "c1", "c2", "c3", "c4"};

TEST(PdfJoin, JoinsChunksWithoutPageLabelsGroupedByTheChunkSize) {
    const auto c = makeChunks("join");
    const auto out = c.dir / "joined.pdf";
    // Groups of three do not line up with chunks of 2, 3 and 4 pages. The first group takes a1, a2
    // and b1, the second b2, b3 and c1, the third the rest.
    const auto result = joinPDFFiles(c.paths, {}, 3, out.string());
    ASSERT_TRUE(result.written) << result.error;
    EXPECT_EQ(qvtest::qpdfCheck(out), 0);
    EXPECT_EQ(textOf(out), kJoinedText);

    const auto joined = MyPDFDoc::pdfDocWithPath(out.string());
    ASSERT_TRUE(joined->catalog());
    // Each chunk numbers its own pages from 0, so none of their label tables would fit the joined
    // file.
    EXPECT_FALSE(joined->catalog()->objectForKeyedSubscript("PageLabels"));
    EXPECT_EQ(joined->numberOfPages(), 9);
    EXPECT_EQ(joined->pages().size(), 9u);
    const auto kids = std::static_pointer_cast<MyPDFArray>(joined->pagesObj()->kids())->children();
    ASSERT_EQ(kids.size(), 3u);
    // Each kid of the root must be an intermediate node with its own count, not a page.
    for (const auto& kid : kids) {
        const auto node = std::static_pointer_cast<MyPDFDictionary>(kid);
        EXPECT_EQ(node->type(), "/Pages");
        EXPECT_EQ(node->count(), 3);
    }
}

// The page counts of the page-tree root's kids; a page straight under the root counts 0.
std::vector<std::int64_t> kidCounts(const fs::path& file) {
    const auto doc = MyPDFDoc::pdfDocWithPath(file.string());
    std::vector<std::int64_t> counts;
    for (const auto& kid :
         std::static_pointer_cast<MyPDFArray>(doc->pagesObj()->kids())->children()) {
        const auto node = std::static_pointer_cast<MyPDFDictionary>(kid);
        counts.push_back(node->type() == "/Pages" ? node->count() : 0);
    }
    return counts;
}

TEST(PdfJoin, GroupsOfAnySizeAcrossChunks) {
    const auto c = makeChunks("join-groups");
    // Chunks of 2, 3 and 4 pages: groups that cut chunks, and trees that stay flat because
    // every page fits one group.
    const struct {
        const char* label;
        std::size_t groupSize;
        std::vector<std::int64_t> counts;
    } rows[] = {
        {"flat", 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"by 1", 1, {1, 1, 1, 1, 1, 1, 1, 1, 1}},
        {"by 4, the rest last", 4, {4, 4, 1}},
        {"by 8", 8, {8, 1}},
        {"one group holds all", 9, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {"larger than the join", 50, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // The rows share one output name, so from the second row on a join also replaces an
        // existing file.
        const auto out = c.dir / "joined.pdf";
        const auto result = joinPDFFiles(c.paths, {}, row.groupSize, out.string());
        ASSERT_TRUE(result.written) << result.error;
        EXPECT_EQ(qvtest::qpdfCheck(out), 0);
        EXPECT_EQ(textOf(out), kJoinedText);
        EXPECT_EQ(kidCounts(out), row.counts);
        EXPECT_EQ(MyPDFDoc::pdfDocWithPath(out.string())->numberOfPages(), 9);
    }
}

TEST(PdfJoin, LinksBetweenPagesOfAChunkKeepTheirPages) {
    const auto c = makeChunks("join-links");
    // The first page links to the second, so the second is met before its own turn; the
    // second's annotation points back to its page.
    const auto linked = c.dir / "linked.pdf";
    qvtest::writeFile(
        linked,
        qvtest::buildPdf(
            {"<</Type /Catalog /Pages 2 0 R>>",
             "<</Type /Pages /Kids [3 0 R 4 0 R] /Count 2 /MediaBox [0 0 200 200] /Resources "
             "<</Font <</F1 7 0 R>>>>>>",
             "<</Type /Page /Parent 2 0 R /Contents 5 0 R /Annots [<</Type /Annot /Subtype "
             "/Link /Rect [0 0 50 50] /Dest [4 0 R /Fit]>>]>>",
             "<</Type /Page /Parent 2 0 R /Contents 6 0 R /Annots [8 0 R]>>",
             qvtest::pdfStream("", "BT /F1 12 Tf 10 180 Td (l1) Tj ET"),
             qvtest::pdfStream("", "BT /F1 12 Tf 10 180 Td (l2) Tj ET"),
             "<</Type /Font /Subtype /Type1 /BaseFont /Courier>>",
             "<</Type /Annot /Subtype /Square /Rect [0 0 20 20] /P 4 0 R>>"},
            "/Root 1 0 R"));
    // A flat tree, one page per group, and groups of three. With seven pages the last splits as 3
    // + 3 + 1, so the two linked pages fall into different groups.
    for (const std::size_t groupSize : {std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
        SCOPED_TRACE(groupSize);
        const auto out = c.dir / "joined.pdf";
        // The linked chunk stands in the middle, which puts its pages at indices 2 and 3 and
        // shifts their object numbers away from those in the source file.
        const auto result =
            joinPDFFiles({c.paths[0], linked.string(), c.paths[1]}, {}, groupSize, out.string());
        ASSERT_TRUE(result.written) << result.error;
        EXPECT_EQ(qvtest::qpdfCheck(out), 0);
        EXPECT_EQ(textOf(out),
                  (std::vector<std::string>{"a1", "a2", "l1", "l2", "b1", "b2", "b3"}));
        const auto doc = MyPDFDoc::pdfDocWithPath(out.string());
        ASSERT_EQ(doc->pages().size(), 7u);
        const auto annots = [&](std::size_t page) {
            return std::static_pointer_cast<MyPDFArray>(
                       doc->pages()[page]->objectForKeyedSubscript("Annots"))
                ->children();
        };
        const auto link = std::static_pointer_cast<MyPDFDictionary>(annots(2).at(0));
        const auto dest =
            std::static_pointer_cast<MyPDFArray>(link->objectForKeyedSubscript("Dest"));
        // Pointer equality shows that the link leads to the page in the tree and not to a second
        // copy written when the link was followed.
        EXPECT_EQ(dest->children().at(0), doc->pages()[3]);
        const auto square = std::static_pointer_cast<MyPDFDictionary>(annots(3).at(0));
        EXPECT_EQ(square->objectForKeyedSubscript("P"), doc->pages()[3]);
        // Inherited from the chunk's tree, now the page's own.
        EXPECT_TRUE(doc->pages()[3]->objectForKeyedSubscript("Resources"));
    }
}

TEST(PdfJoin, AJoinFailingAfterItsFirstChunksLeavesNothingBeside) {
    const auto c = makeChunks("join-late");
    const auto notPdf = c.dir / "notes.pdf";
    qvtest::writeFile(notPdf, "not a PDF at all");
    const auto out = c.dir / "keep.pdf";
    const struct {
        const char* label;
        std::vector<std::string> chunks;
        std::vector<std::string> backgrounds;
        const char* errorPart;
    } rows[] = {
        {"a late chunk unreadable",
         {c.paths[0], c.paths[1], notPdf.string()},
         {},
         "cannot be read"},
        {"backgrounds run out late", c.paths, std::vector<std::string>(3, c.red),
         "3 backgrounds are too few for 9 pages"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // Stands for an earlier result that a failed join has to leave as it was. It is written
        // before the folder is listed, so it belongs to both listings.
        qvtest::writeFile(out, "previous");
        std::vector<fs::path> before;
        for (const auto& entry : fs::directory_iterator(c.dir)) {
            before.push_back(entry.path());
        }
        AlertCapture alerts;
        // By 1: the first chunks are in the file before the failure.
        const auto result = joinPDFFiles(row.chunks, row.backgrounds, 1, out.string());
        EXPECT_FALSE(result.written);
        EXPECT_NE(result.error.find(row.errorPart), std::string::npos) << result.error;
        EXPECT_EQ(qvtest::readFile(out), "previous");
        std::vector<fs::path> after;
        for (const auto& entry : fs::directory_iterator(c.dir)) {
            after.push_back(entry.path());
        }
        // Directory order is unspecified, so both lists are sorted before they are compared. An
        // extra entry would be a temporary file left behind.
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(after, before);
    }
    // A target the file system refuses: the reason, nothing written.
    const auto result =
        joinPDFFiles(c.paths, {}, 1, (c.dir / "no-such-folder" / "out.pdf").string());
    EXPECT_FALSE(result.written);
    EXPECT_NE(result.error.find("cannot be written"), std::string::npos) << result.error;
    EXPECT_FALSE(fs::exists(c.dir / "no-such-folder"));
}

TEST(PdfJoin, AJoinFreesEveryChunk) {
    const auto c = makeChunks("join-free");
    // Taken after the chunks were built and their documents destroyed, so the difference is due to
    // the join alone.
    const auto start = MyPDFObj::allocated();
    // Background paths repeat and the group size cuts through chunks, so shared forms and
    // intermediate tree nodes have to be released as well.
    const auto result =
        joinPDFFiles(c.paths, {c.red, c.blue, c.red, c.blue, c.red, c.blue, c.red, c.blue, c.red},
                     2, (c.dir / "joined.pdf").string());
    ASSERT_TRUE(result.written) << result.error;
    EXPECT_EQ(MyPDFObj::allocated(), start);
}

TEST(PdfJoin, BackgroundsShowUnderTheJoinedPages) {
    const auto c = makeChunks("join-bg");
    std::vector<std::string> backgrounds;
    for (std::size_t i = 0; i < 9; ++i) {
        // Index i is page i + 1, so odd pages get red and even pages blue.
        backgrounds.push_back(i % 2 == 0 ? c.red : c.blue);
    }
    // Page 9 names a file that does not exist: it stays as it is.
    backgrounds[8] = (c.dir / "missing.pdf").string();
    const auto out = c.dir / "joined.pdf";
    const auto result = joinPDFFiles(c.paths, backgrounds, 3, out.string());
    // A background file that is absent does not fail the join, unlike an absent chunk.
    ASSERT_TRUE(result.written) << result.error;
    EXPECT_EQ(qvtest::qpdfCheck(out), 0);
    EXPECT_EQ(textOf(out), kJoinedText);
    for (int page = 1; page <= 9; ++page) {
        SCOPED_TRACE(page);
        const Pixel expected = page == 9 ? kWhite : page % 2 == 1 ? kRed : kBlue;
        EXPECT_EQ(pixelAt(out, page, 100, 100), expected);
        // The page's own drawing stays on top.
        EXPECT_EQ(pixelAt(out, page, 160, 180), (Pixel{0, 0, 0}));
    }
    // The two background files give two forms, each written once.
    const std::string bytes = qvtest::readFile(out);
    std::size_t forms = 0;
    // Searches the raw bytes, so it relies on the writer leaving form dictionaries uncompressed
    // and spelled exactly this way. Red and blue serve four pages each, and a form per page would
    // count 8.
    for (auto at = bytes.find("/Subtype /Form"); at != std::string::npos;
         at = bytes.find("/Subtype /Form", at + 1)) {
        ++forms;
    }
    EXPECT_EQ(forms, 2u);
}

TEST(PdfJoin, SingleChunkOnlyGetsItsBackgrounds) {
    const auto c = makeChunks("join-one");
    const auto out = c.dir / "one.pdf";
    // One chunk of two pages with two backgrounds, so the list has exactly the length needed.
    const auto result = joinPDFFiles({c.paths[0]}, {c.red, c.blue}, 1, out.string());
    ASSERT_TRUE(result.written) << result.error;
    EXPECT_EQ(qvtest::qpdfCheck(out), 0);
    EXPECT_EQ(pixelAt(out, 2, 100, 100), kBlue);
    const auto doc = MyPDFDoc::pdfDocWithPath(out.string());
    // With a single chunk the page numbering still fits, so the labels are kept, in contrast to a
    // join of several.
    EXPECT_TRUE(doc->catalog()->objectForKeyedSubscript("PageLabels"));
}

TEST(PdfJoin, FailedJoinsWriteNothing) {
    const auto c = makeChunks("join-bad");
    // A chunk whose page has every form name taken.
    auto crowded = labelledDoc("x", 1);
    auto xObjects = MyPDFDictionary::create();
    // Fills the names Te1 to Te100, after which no name is left for a background form on that
    // page.
    for (int i = 1; i <= 100; ++i) {
        xObjects->setObject(colourDoc("0 1 0")->formForPageNum(0), "Te" + std::to_string(i));
    }
    std::static_pointer_cast<MyPDFDictionary>(crowded->pages()[0]->resources())
        ->setObject(xObjects, "XObject");
    const auto crowdedPath = writeDoc(*crowded, c.dir / "crowded.pdf");
    const auto notPdf = c.dir / "notes.pdf";
    qvtest::writeFile(notPdf, "not a PDF at all");

    struct Row {
        const char* label;
        std::vector<std::string> chunks;
        std::vector<std::string> backgrounds;
        const char* errorPart;
    };
    // Each row stops the join for another reason. The last one passes three backgrounds for 2 + 1
    // pages, so the list is long enough and the crowded third page is what fails.
    const std::vector<Row> rows = {
        {"no chunks", {}, {}, "no PDF file"},
        {"missing chunk", {c.paths[0], (c.dir / "gone.pdf").string()}, {}, "does not exist"},
        {"unreadable chunk", {c.paths[0], notPdf.string()}, {}, "cannot be read"},
        {"too few backgrounds", c.paths, std::vector<std::string>(8, c.red), "too few"},
        {"no free form name", {c.paths[0], crowdedPath}, {c.red, c.red, c.red}, "name"},
    };
    const auto out = c.dir / "keep.pdf";
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        qvtest::writeFile(out, "previous");
        AlertCapture alerts;
        const auto result = joinPDFFiles(row.chunks, row.backgrounds, 0, out.string());
        EXPECT_FALSE(result.written);
        // Just a part of the message is matched, so paths and other wording in it may vary.
        EXPECT_NE(result.error.find(row.errorPart), std::string::npos) << result.error;
        EXPECT_EQ(qvtest::readFile(out), "previous");
    }
}

TEST(PdfJoin, ADamagedChunkKeepsThePageReadersShowAndRefusalsSayWhy) {
    const auto c = makeChunks("join-damaged");
    // A chunk whose only page lacks its Type, as some writers leave it.
    const auto untyped = c.dir / "untyped.pdf";
    qvtest::writeFile(
        untyped, qvtest::buildPdf(
                     {"<</Type /Catalog /Pages 2 0 R>>", "<</Type /Pages /Kids [3 0 R] /Count 1>>",
                      "<</Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R /Resources "
                      "<</Font <</F1 5 0 R>>>>>>",
                      qvtest::pdfStream("", "BT /F1 12 Tf 10 180 Td (d1) Tj ET"),
                      "<</Type /Font /Subtype /Type1 /BaseFont /Courier>>"},
                     "/Root 1 0 R"));
    const auto out = c.dir / "joined.pdf";
    const auto result = joinPDFFiles({c.paths[0], untyped.string()}, {}, 0, out.string());
    ASSERT_TRUE(result.written) << result.error;
    EXPECT_EQ(qvtest::qpdfCheck(out), 0);
    EXPECT_EQ(textOf(out), (std::vector<std::string>{"a1", "a2", "d1"}));

    const auto notPdf = c.dir / "notes.pdf";
    qvtest::writeFile(notPdf, "not a PDF at all");
    const auto noTree = c.dir / "notree.pdf";
    // A well-formed file with a catalog but no Pages entry, so it fails later than the text file
    // does and needs its own message.
    qvtest::writeFile(noTree, qvtest::buildPdf({"<</Type /Catalog>>"}, "/Root 1 0 R"));
    const struct {
        const char* label;
        fs::path chunk;
        const char* why;
    } rows[] = {
        {"no PDF", notPdf, "cannot be read: not a PDF file"},
        {"no page tree", noTree, "cannot be read: it has no page tree"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const auto failed = joinPDFFiles({c.paths[0], row.chunk.string()}, {}, 0, out.string());
        EXPECT_FALSE(failed.written);
        // The reason has to follow the general "cannot be read" text, so the two kinds of unusable
        // chunk can be told apart.
        EXPECT_NE(failed.error.find(row.why), std::string::npos) << failed.error;
    }
}

TEST(PdfJoin, PassedThroughStreamsKeepTheirBytes) {
    const auto c = makeChunks("join-raw");
    // Content left uncompressed by the writer that made it: decoding and compressing it
    // again would change its bytes.
    const std::string content = "BT /F1 12 Tf 10 180 Td (plain1) Tj ET";
    const auto plain = c.dir / "plain.pdf";
    // The chunk's content stream has no filter, so its text stands in the file exactly as in the
    // string above and can be searched for.
    qvtest::writeFile(plain, qvtest::buildPdf({"<</Type /Catalog /Pages 2 0 R>>",
                                               "<</Type /Pages /Kids [3 0 R] /Count 1>>",
                                               "<</Type /Page /Parent 2 0 R /MediaBox [0 0 200 "
                                               "200] /Contents 4 0 R /Resources <</Font <</F1 5 "
                                               "0 R>>>>>>",
                                               qvtest::pdfStream("", content),
                                               "<</Type /Font /Subtype /Type1 /BaseFont "
                                               "/Courier>>"},
                                              "/Root 1 0 R"));
    const auto out = c.dir / "joined.pdf";
    ASSERT_TRUE(joinPDFFiles({c.paths[0], plain.string()}, {}, 0, out.string()).written);
    EXPECT_EQ(qvtest::qpdfCheck(out), 0);
    // The keywords around the content prove that it is the complete stream, with nothing added
    // before or after and no compression.
    EXPECT_NE(qvtest::readFile(out).find("stream\n" + content + "\nendstream"), std::string::npos);
    EXPECT_EQ(textOf(out), (std::vector<std::string>{"a1", "a2", "plain1"}));
    // With a background the stream that takes its prefix is decoded, and only that one.
    const auto withBackground = c.dir / "bg.pdf";
    // The third background goes to the plain page, whose content now has to be changed. Its bytes
    // may differ, so the colour and the text are checked instead.
    ASSERT_TRUE(joinPDFFiles({c.paths[0], plain.string()}, {c.red, c.red, c.blue}, 0,
                             withBackground.string())
                    .written);
    EXPECT_EQ(qvtest::qpdfCheck(withBackground), 0);
    EXPECT_EQ(pixelAt(withBackground, 3, 100, 100), kBlue);
    EXPECT_EQ(textOf(withBackground), (std::vector<std::string>{"a1", "a2", "plain1"}));
}

TEST(PdfJoin, BackgroundsFromPathsOnALoadedDocument) {
    const auto c = makeChunks("paths");
    auto doc = MyPDFDoc::pdfDocWithPath(c.paths[1]);
    ASSERT_EQ(doc->pages().size(), 3u);
    // An empty list means no backgrounds and is not treated as too short. The result counts pages
    // that could not take their background for want of a free form name.
    EXPECT_EQ(mergeDocWithPaths(*doc, {}), 0u);
    // An absent file leaves its page alone and is not counted either, so the result stays 0.
    EXPECT_EQ(mergeDocWithPaths(*doc, {c.red, (c.dir / "none.pdf").string(), c.red}), 0u);
    const auto out = writeDoc(*doc, c.dir / "laid.pdf");
    EXPECT_EQ(pixelAt(out, 1, 100, 100), kRed);
    EXPECT_EQ(pixelAt(out, 2, 100, 100), kWhite);
    EXPECT_EQ(pixelAt(out, 3, 100, 100), kRed);

    // Too short a list: pages before the gap keep their backgrounds, then a range error.
    auto shortDoc = MyPDFDoc::pdfDocWithPath(c.paths[1]);
    // One path for three pages: the second page has no entry, which throws.
    EXPECT_THROW(mergeDocWithPaths(*shortDoc, {c.blue}), PDFError);

    AlertCapture alerts;
    // The overload that takes a path reports the short list as one alert instead of throwing, and
    // returns the document with the backgrounds laid so far.
    const auto loaded = mergeDocWithPaths(c.paths[1], {c.blue, c.blue});
    ASSERT_EQ(alerts.texts().size(), 1u);
    const auto partial = writeDoc(*loaded, c.dir / "partial.pdf");
    EXPECT_EQ(pixelAt(partial, 2, 100, 100), kBlue);
    EXPECT_EQ(pixelAt(partial, 3, 100, 100), kWhite);
}

// A background whose resources list a form that uses those same resources: a cycle in the
// loaded graph, as some producers write their shared resource dictionaries.
std::string writeCyclicBackground(const fs::path& file) {
    auto doc = colourDoc("0 1 0");
    const auto page = doc->pages()[0];
    // The page and the form below hold this same dictionary, not copies of it.
    const auto resources = std::static_pointer_cast<MyPDFDictionary>(page->resources());
    auto form = MyPDFStream::stream();
    form->setSubtype("/Form");
    form->setBbox({0, 0, 10, 10});
    form->setData("0 0 10 10 re f");
    form->setResources(resources);
    auto xObjects = MyPDFDictionary::create();
    xObjects->setObject(form, "Fm");
    // Closes the loop: the resources list the form, and the form points back to the resources.
    // Reference counts alone would not free such a loop, so its owner has to break it.
    resources->setObject(xObjects, "XObject");
    return writeDoc(*doc, file);
}

TEST(PdfJoin, BackgroundsNoPageTookAreFreed) {
    const auto dir = qvtest::makeTempDir("bg-unused");
    const auto cyclic = writeCyclicBackground(dir / "cyclic.pdf");
    const auto red = writeDoc(*colourDoc("1 0 0"), dir / "red.pdf");
    struct Row {
        const char* label;
        std::vector<std::string> paths;
        bool takeAllNames;
    };
    const std::vector<Row> rows = {
        {"a path past the last page", {red, cyclic}, false},
        {"no free name on the page", {cyclic}, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // Read before the document exists, so its own objects must be gone again as well when the
        // counts are compared.
        const auto start = MyPDFObj::allocated();
        {
            auto doc = labelledDoc("p", 1);
            if (row.takeAllNames) {
                auto xObjects = MyPDFDictionary::create();
                for (int k = 1; k <= 100; ++k) {
                    // Empty dictionaries are enough here, since what matters is that the names are
                    // taken and not what they refer to.
                    xObjects->setObject(MyPDFDictionary::create(), "Te" + std::to_string(k));
                }
                std::static_pointer_cast<MyPDFDictionary>(doc->pages()[0]->resources())
                    ->setObject(xObjects, "XObject");
            }
            // With all names taken the single page is reported as not served, giving 1. A path
            // past the last page is no failure and gives 0.
            EXPECT_EQ(mergeDocWithPaths(*doc, row.paths), row.takeAllNames ? 1u : 0u);
        }
        EXPECT_EQ(MyPDFObj::allocated(), start);
    }
}

TEST(PdfJoin, MergeDocsAndMergePagesOnFiles) {
    const auto c = makeChunks("files");
    // The longer document receives the other's pages as backgrounds, over its own file.
    const auto target = mergeDocs(c.red, c.paths[0], std::nullopt);
    EXPECT_EQ(target, c.paths[0]);
    // The second page is red as well, because the one background page is used again.
    EXPECT_EQ(pixelAt(target, 2, 100, 100), kRed);
    EXPECT_EQ(textOf(target), (std::vector<std::string>{"a1", "a2"}));

    const auto merged = (c.dir / "merged.pdf").string();
    // The pages of the second file follow those of the first, and the result goes to a third file.
    mergePages(c.paths[1], c.paths[2], merged);
    EXPECT_EQ(qvtest::qpdfCheck(merged), 0);
    EXPECT_EQ(textOf(merged), (std::vector<std::string>{"b1", "b2", "b3", "c1", "c2", "c3", "c4"}));
}

} // namespace
