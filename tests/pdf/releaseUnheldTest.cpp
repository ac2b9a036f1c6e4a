// Who frees the object graph: a document's teardown frees what nothing else holds, cycles
// included, and leaves whole what is held from elsewhere.

#include "pdf/MyPDFArray.h"
#include "pdf/MyPDFDoc.h"
#include "pdf/MyPDFStream.h"
#include "pdf/flateCompression.h"
#include "pdf/pdfJoin.h"

#include "alertCapture.h"
#include "qpdfCheck.h"
#include "support/TestEnvironment.h"
#include "support/pdfBuilder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace qv;
namespace fs = std::filesystem;

// Gives null for a null pointer as well as for an object of another type, so a chain of lookups
// can be checked at each step. A stream passes too, since MyPDFStream derives from the dictionary
// class; expectWholePage relies on that when it reads a form this way.
std::shared_ptr<MyPDFDictionary> asDict(const std::shared_ptr<MyPDFObj>& object) {
    return std::dynamic_pointer_cast<MyPDFDictionary>(object);
}

// The cycles file content makes, on every page: an annotation whose /P is the page, and one
// Resources dictionary shared by the pages and by a form it lists, whose own Resources it is.
std::shared_ptr<MyPDFDoc> cyclicDoc(const std::string& label, std::size_t pages) {
    auto doc = MyPDFDoc::pdfDoc();
    auto resources = MyPDFDictionary::create();
    auto fonts = MyPDFDictionary::create();
    // The name "F1" has to match the Tf operator in the page content below, as "Fm" has to match
    // the Do operator.
    fonts->setObject(MyPDFDictionary::courier(), "F1");
    resources->setObject(fonts, "Font");
    auto form = MyPDFStream::stream();
    form->setSubtype("/Form");
    form->setBbox({0, 0, 10, 10});
    form->setData("0 0 10 10 re f");
    // First half of the shared cycle: the form refers to the dictionary that will list it. It
    // closes when "XObject" is set, giving resources, XObject, Fm, Resources and back to the same
    // object.
    form->setResources(resources);
    auto xObjects = MyPDFDictionary::create();
    xObjects->setObject(form, "Fm");
    resources->setObject(xObjects, "XObject");
    for (std::size_t i = 1; i <= pages; ++i) {
        const auto page = doc->addPageWithRect({0, 0, 200, 200});
        // The cast is unchecked, so it relies on a page fresh from addPageWithRect having one
        // stream as its contents, not an array. The label goes into a PDF string literal
        // unescaped, so it must hold no backslash or unpaired parenthesis. With label "a" and two
        // pages the texts are (a1) and (a2).
        std::static_pointer_cast<MyPDFStream>(page->contents())
            ->setData("BT /F1 12 Tf 10 180 Td (" + label + std::to_string(i) + ") Tj ET /Fm Do");
        page->setResources(resources);
        auto annot = MyPDFDictionary::create();
        annot->setType("/Annot");
        annot->setSubtype("/Text");
        // Closes the second cycle, one for each page: page, Annots, annotation, P and back to the
        // page.
        annot->setObject(page, "P");
        auto annots = MyPDFArray::array();
        annots->addObject(annot);
        page->setObject(annots, "Annots");
    }
    return doc;
}

std::string writeCyclic(const fs::path& file, const std::string& label, std::size_t pages) {
    // The document is a temporary that ends with this statement. Callers read the allocation count
    // only after this helper returns, so the objects built here do not belong to what they
    // measure.
    EXPECT_TRUE(cyclicDoc(label, pages)->writeToFile(file.string()));
    return file.string();
}

// The page still has what it was given: its annotation pointing back at it, its resources
// with the form that draws with them.
void expectWholePage(const std::shared_ptr<MyPDFDictionary>& page) {
    // A failed ASSERT leaves this helper only; the calling test goes on with its next statement.
    ASSERT_TRUE(page);
    const auto annots =
        std::dynamic_pointer_cast<MyPDFArray>(page->objectForKeyedSubscript("Annots"));
    ASSERT_TRUE(annots);
    ASSERT_EQ(annots->numberOfChildren(), 1u);
    // Compares pointers, not content: the annotation must lead back to this very page, and a
    // faithful copy of it would fail.
    EXPECT_EQ(asDict(annots->objectAtIndexedSubscript(0))->objectForKeyedSubscript("P"), page);
    const auto resources = asDict(page->resources());
    ASSERT_TRUE(resources);
    const auto xObjects = asDict(resources->objectForKeyedSubscript("XObject"));
    ASSERT_TRUE(xObjects);
    const auto form = asDict(xObjects->objectForKeyedSubscript("Fm"));
    ASSERT_TRUE(form);
    // Identity again: the form must share the page's own dictionary, which shows that the cycle
    // survived instead of being cut or duplicated.
    EXPECT_EQ(form->resources(), resources);
    EXPECT_TRUE(page->contents());
    EXPECT_FALSE(page->mediaBox().isEmpty());
}

TEST(ReleaseUnheld, EitherDocumentOfMergePagesMayGoFirst) {
    const auto dir = qvtest::makeTempDir("merge-order");
    const auto pathA = writeCyclic(dir / "a.pdf", "a", 2);
    const auto pathB = writeCyclic(dir / "b.pdf", "b", 3);
    struct Row {
        const char* label;
        bool aFirst;
    };
    for (const Row& row : {Row{"A before B", true}, Row{"B before A", false}}) {
        SCOPED_TRACE(row.label);
        // Taken anew for each row, after the input files were built and before anything is loaded,
        // so a leak in one row is not carried into the next.
        const auto start = MyPDFObj::allocated();
        {
            auto docA = MyPDFDoc::pdfDocWithPath(pathA);
            auto docB = MyPDFDoc::pdfDocWithPath(pathB);
            mergePages(*docA, *docB, (dir / "merged.pdf").string());
            // The merge changes docA itself besides writing the file: its 2 pages and the 3 of
            // docB make 5.
            ASSERT_EQ(docA->pages().size(), 5u);
            // References, not copies of the pointers: a copy would keep the document alive after
            // the reset, and the teardown under test would not happen there.
            std::shared_ptr<MyPDFDoc>& first = row.aFirst ? docA : docB;
            std::shared_ptr<MyPDFDoc>& second = row.aFirst ? docB : docA;
            first.reset();
            // What the other document holds stayed whole: it writes the same pages again.
            for (const auto& page : second->pages()) {
                expectWholePage(page);
            }
            const auto again = dir / "again.pdf";
            ASSERT_TRUE(second->writeToFile(again.string()));
            EXPECT_EQ(qvtest::qpdfCheck(again), 0);
            // With docA gone, docB still lists its own 3 pages; with docB gone, docA lists all 5,
            // including those that came from docB.
            EXPECT_EQ(MyPDFDoc::pdfDocWithPath(again.string())->pages().size(),
                      row.aFirst ? 3u : 5u);
        }
        // Checked after the inner block, when the second document has gone too. A cycle that
        // neither teardown broke would leave the count above the start.
        EXPECT_EQ(MyPDFObj::allocated(), start);
    }
}

TEST(ReleaseUnheld, ACallerKeepsAPageWholeAfterItsDocumentGoes) {
    const auto dir = qvtest::makeTempDir("kept-page");
    const auto path = writeCyclic(dir / "cyclic.pdf", "p", 2);
    const auto start = MyPDFObj::allocated();
    std::shared_ptr<MyPDFDictionary> page;
    // Watches the first page without holding it; a shared pointer here would itself keep the page
    // alive and spoil the check.
    std::weak_ptr<MyPDFDictionary> otherPage;
    {
        const auto doc = MyPDFDoc::pdfDocWithPath(path);
        ASSERT_EQ(doc->pages().size(), 2u);
        page = doc->pages()[1];
        otherPage = doc->pages()[0];
    }
    // The other page and the page tree went; the kept page and all it reaches did not.
    EXPECT_TRUE(otherPage.expired());
    // The link up must be cleared, as the page tree node above the page went with the document.
    EXPECT_FALSE(page->parent());
    expectWholePage(page);
    // A bare page's own cycles are its holder's: under a document again, its teardown frees
    // them.
    {
        const auto holder = MyPDFDoc::pdfDoc();
        // Moving leaves the holder's list as the only outside owner. Had the test kept a copy, the
        // page would count as held from elsewhere, survive the holder's teardown, and leave the
        // final count too high.
        holder->pages().push_back(std::move(page));
    }
    EXPECT_EQ(MyPDFObj::allocated(), start);
}

TEST(ReleaseUnheld, PageTreesReachedOnlyThroughParentAreFreedWithTheLoadedDocument) {
    // Page 3 is the one page of the tree the Catalog names; its Parent is node 4, outside it.
    const std::string page3 = "<</Type /Page /Parent 4 0 R /MediaBox [0 0 100 100]>>";
    struct Row {
        const char* label;
        std::vector<std::string> objects;
    };
    // Objects are numbered from 1 by their place in the list, so the references depend on the
    // order. In the first row nodes 4 and 5 hold each other through both Kids and Parent. In the
    // second, node 4 lists live page 3, page 5 and itself, while page 5's annotation points back
    // at both. Either group is entered only through page 3's Parent.
    const std::vector<Row> rows = {
        {"nodes whose Kids hold each other",
         {"<</Type /Catalog /Pages 2 0 R>>", "<</Type /Pages /Kids [3 0 R] /Count 1>>", page3,
          "<</Type /Pages /Kids [5 0 R] /Count 1 /Parent 5 0 R>>",
          "<</Type /Pages /Kids [4 0 R] /Count 1 /Parent 4 0 R>>"}},
        {"a node that lists itself and the live page",
         {"<</Type /Catalog /Pages 2 0 R>>", "<</Type /Pages /Kids [3 0 R] /Count 1>>", page3,
          "<</Type /Pages /Kids [3 0 R 5 0 R] /Count 2 /Self 4 0 R>>",
          "<</Type /Page /Parent 4 0 R /Annots [<</Type /Annot /P 5 0 R /Up 4 0 R>>]>>"}},
    };
    const auto dir = qvtest::makeTempDir("orphans");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const auto file = dir / "orphan.pdf";
        qvtest::writeFile(file, qvtest::buildPdf(row.objects, "/Root 1 0 R"));
        const auto start = MyPDFObj::allocated();
        {
            const auto doc = MyPDFDoc::pdfDocWithPath(file.string());
            // Only the tree under the Catalog counts: page 5 of the second row must not appear,
            // although node 4 lists it.
            ASSERT_EQ(doc->pages().size(), 1u);
            EXPECT_EQ(doc->pages()[0]->mediaBox(), (MyPDFRect{0, 0, 100, 100}));
            const auto out = dir / "orphan-out.pdf";
            EXPECT_TRUE(doc->writeToFile(out.string()));
            EXPECT_EQ(qvtest::qpdfCheck(out), 0);
        }
        EXPECT_EQ(MyPDFObj::allocated(), start);
    }
}

TEST(ReleaseUnheld, AJoinLeavesNothingAliveWhetherItFailsOrNot) {
    const auto dir = qvtest::makeTempDir("join-free");
    // The two chunks have 2 and 3 pages, so a full set of backgrounds is 5, one for each page.
    const std::vector<std::string> chunks = {writeCyclic(dir / "quorvane_0.pdf", "a", 2),
                                             writeCyclic(dir / "quorvane_1.pdf", "b", 3)};
    const auto background = writeCyclic(dir / "background.pdf", "bg", 1);
    const auto unused = writeCyclic(dir / "unused.pdf", "u", 1);
    const auto missing = (dir / "gone.pdf").string();
    struct Row {
        const char* label;
        std::vector<std::string> chunks;
        std::vector<std::string> backgrounds;
        bool written;
    };
    // Four backgrounds for five pages make the join fail. In the third row chunk 0 has only 2
    // pages, so the first two backgrounds suffice and the missing file in fourth place does no
    // harm: the join still writes.
    const std::vector<Row> rows = {
        {"a missing chunk after the pages of others were taken",
         {chunks[0], chunks[1], missing},
         {},
         false},
        {"too few backgrounds", chunks, std::vector<std::string>(4, background), false},
        {"a background past the last page, then a missing one",
         {chunks[0]},
         {background, background, unused, missing},
         true},
        {"every page with its background", chunks, std::vector<std::string>(5, background), true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const auto start = MyPDFObj::allocated();
        AlertCapture alerts;
        const auto result =
            joinPDFFiles(row.chunks, row.backgrounds, 2, (dir / "joined.pdf").string());
        EXPECT_EQ(result.written, row.written) << result.error;
        // Holds for the failing rows too: pages already taken from the chunks that did load must
        // be freed when the join gives up.
        EXPECT_EQ(MyPDFObj::allocated(), start);
    }
}

// A write numbers only what the document still reaches: what the library took out before it
// (the join's "PageLabels", the parameters of a decoded stream) is freed, cycles included.
TEST(ReleaseUnheld, WhatAWriteNoLongerReachesIsFreed) {
    const auto dir = qvtest::makeTempDir("cut-out");
    const std::string catalog = "<</Type /Catalog /Pages 2 0 R /PageLabels 5 0 R>>";
    const std::string pages = "<</Type /Pages /Kids [3 0 R] /Count 1>>";
    const std::string page =
        "<</Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Contents 4 0 R>>";
    // The dictionary refers to itself through "Self", so removing the Catalog's entry alone would
    // not free it.
    const std::string labels = "<</Nums [0 <</S /D>>] /Self 5 0 R>>";
    const std::string plain = qvtest::pdfStream("", "0 0 10 10 re f");
    const std::string flated = qvtest::pdfStream("/Filter /FlateDecode /DecodeParms 6 0 R",
                                                 compressedData("0 0 10 10 re f").value());
    const std::string params = "<</Predictor 1 /Self 6 0 R>>";
    struct Row {
        const char* label;
        std::vector<std::string> objects;
        bool join;
    };
    // In the second row nothing refers to object 5; it is listed only so that the parameters
    // become object 6, the number the stream's DecodeParms names.
    const std::vector<Row> rows = {
        {"page labels that list themselves, removed by the join",
         {catalog, pages, page, plain, labels},
         true},
        {"filter parameters that list themselves, dropped by the writer",
         {"<</Type /Catalog /Pages 2 0 R>>", pages, page, flated, labels, params},
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const auto file = dir / "cut.pdf";
        qvtest::writeFile(file, qvtest::buildPdf(row.objects, "/Root 1 0 R"));
        const auto out = dir / "cut-out.pdf";
        const auto start = MyPDFObj::allocated();
        if (row.join) {
            const auto result = joinPDFFiles({file.string(), file.string()}, {}, 0, out.string());
            EXPECT_TRUE(result.written) << result.error;
        } else {
            // The document lives only in this branch, so it is already torn down when the count is
            // compared.
            const auto doc = MyPDFDoc::pdfDocWithPath(file.string());
            EXPECT_TRUE(doc->writeToFile(out.string()));
        }
        EXPECT_EQ(qvtest::qpdfCheck(out), 0);
        // "/Self" occurs only in the two dictionaries that should be dropped, so finding it in the
        // output would mean one of them was still written.
        EXPECT_EQ(qvtest::readFile(out).find("/Self"), std::string::npos);
        EXPECT_EQ(MyPDFObj::allocated(), start);
    }
}

} // namespace
