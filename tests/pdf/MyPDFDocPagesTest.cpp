/*
 * Checks the page tree that a document keeps and the form streams it makes out of pages. The
 * document holds a flat page list beside the tree of nodes, and several tests pin down when the
 * two agree: adding a page touches both, while a rebuild makes the tree anew from the list. The
 * form tests cover resources found through parent links, joined contents, and forms that outlive
 * their document. The last test also relies on a shared count of live objects.
 */
#include "pdf/MyPDFDoc.h"

#include "pdf/MyPDFArray.h"
#include "pdf/MyPDFStream.h"

#include "qpdfCheck.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using namespace qv;

std::vector<std::shared_ptr<MyPDFObj>> kidsOf(const MyPDFDictionary& node) {
    const auto kids = std::dynamic_pointer_cast<MyPDFArray>(node.kids());
    // A node without kids gives an empty list, so callers can compare sizes without a null test.
    return kids ? kids->children() : std::vector<std::shared_ptr<MyPDFObj>>{};
}

std::shared_ptr<MyPDFDoc> docWithPages(std::size_t count) {
    auto doc = MyPDFDoc::pdfDoc();
    for (std::size_t i = 0; i < count; ++i) {
        doc->addPageWithRect({0, 0, 100, 100});
    }
    return doc;
}

TEST(MyPDFDocPages, RebuildGroupsPagesUnderIntermediateNodes) {
    struct Row {
        const char* label;
        std::size_t pages;
        std::size_t group;
        // Ten pages in groups of three need four nodes, the last with a single page. Grouping
        // happens only when the group size is above zero and below the page count; otherwise the
        // pages hang directly under the root.
        std::vector<std::int64_t> nodeCounts; // empty: flat
    };
    const std::vector<Row> rows = {
        {"ten by three", 10, 3, {3, 3, 3, 1}},
        {"nine by three", 9, 3, {3, 3, 3}},
        {"group equals count", 3, 3, {}},
        {"group above count", 2, 5, {}},
        {"group zero", 7, 0, {}},
        {"no pages", 0, 4, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        auto doc = docWithPages(row.pages);
        // Copied before the rebuild, to show that the flat list keeps its pages and order.
        const auto pages = doc->pages();
        doc->rebuildPageList(row.group);
        const auto& root = doc->pagesObj();
        EXPECT_EQ(root->count(), static_cast<std::int64_t>(row.pages));
        EXPECT_EQ(doc->numberOfPages(), static_cast<std::int64_t>(row.pages));
        EXPECT_EQ(doc->pages(), pages);
        const auto kids = kidsOf(*root);
        std::vector<std::shared_ptr<MyPDFObj>> leaves;
        if (row.nodeCounts.empty()) {
            leaves = kids;
            for (const auto& page : pages) {
                EXPECT_EQ(page->parent(), root);
            }
        } else {
            // The sizes must match before the loop, which uses one index for both lists.
            ASSERT_EQ(kids.size(), row.nodeCounts.size());
            for (std::size_t i = 0; i < kids.size(); ++i) {
                const auto node = std::dynamic_pointer_cast<MyPDFDictionary>(kids[i]);
                ASSERT_TRUE(node);
                EXPECT_EQ(node->type(), "/Pages");
                EXPECT_EQ(node->count(), row.nodeCounts[i]);
                EXPECT_EQ(node->parent(), root);
                for (const auto& leaf : kidsOf(*node)) {
                    // Each page must point to its intermediate node and no longer to the root, or
                    // inherited entries would be looked up in the wrong place.
                    EXPECT_EQ(std::static_pointer_cast<MyPDFDictionary>(leaf)->parent(), node);
                    leaves.push_back(leaf);
                }
            }
        }
        // Walking the tree from left to right must give the flat list again, page by page.
        ASSERT_EQ(leaves.size(), pages.size());
        for (std::size_t i = 0; i < pages.size(); ++i) {
            EXPECT_EQ(leaves[i], pages[i]) << "page " << i;
        }
    }
}

TEST(MyPDFDocPages, GroupedTreeWritesAValidFile) {
    auto doc = docWithPages(10);
    doc->rebuildPageList(3);
    const auto file = qvtest::makeTempDir("tree") / "grouped.pdf";
    ASSERT_TRUE(doc->writeToFile(file.string()));
    EXPECT_EQ(qvtest::qpdfCheck(file), 0);
}

TEST(MyPDFDocPages, AddPageMakesTheFullPage) {
    auto doc = MyPDFDoc::pdfDoc();
    const auto page = doc->addPageWithRect({10, 20, 100, 60});
    ASSERT_TRUE(page);
    EXPECT_TRUE(page->isPage());
    EXPECT_EQ(page->mediaBox(), (MyPDFRect{10, 20, 100, 60}));
    EXPECT_EQ(page->cropBox(), (MyPDFRect{10, 20, 100, 60}));
    // The two boxes are equal but separate objects, so an edit to one does not change the other.
    EXPECT_NE(page->objectForKeyedSubscript("MediaBox"), page->objectForKeyedSubscript("CropBox"));
    EXPECT_EQ(page->parent(), doc->pagesObj());
    const auto content = std::dynamic_pointer_cast<MyPDFStream>(page->contents());
    ASSERT_TRUE(content);
    EXPECT_EQ(content->data(), "");
    const auto resources = std::dynamic_pointer_cast<MyPDFDictionary>(page->resources());
    ASSERT_TRUE(resources);
    EXPECT_EQ(resources->numberOfChildren(), 0u);
    EXPECT_EQ(doc->numberOfPages(), 1);
}

TEST(MyPDFDocPages, AddPageAtZeroLeadsThePageListButEndsTheKids) {
    auto doc = docWithPages(2);
    // The position counts for the flat list only; in the tree the page is appended at the end. The
    // rebuild below brings the tree into the order of the list.
    const auto first = doc->addPageWithRect({0, 0, 50, 50}, 0);
    EXPECT_EQ(doc->pages().front(), first);
    EXPECT_EQ(kidsOf(*doc->pagesObj()).back(), first);
    doc->rebuildPageList(0);
    EXPECT_EQ(kidsOf(*doc->pagesObj()).front(), first);
}

TEST(MyPDFDocPages, AddPageOnAGroupedRootCountsItsDirectKids) {
    auto doc = docWithPages(10);
    doc->rebuildPageList(3);
    doc->addPageWithRect({0, 0, 50, 50});
    // Grouping ten pages by three leaves four nodes under the root, and the new page is the fifth
    // direct kid. The count follows those kids, so it reads 5 while the flat list holds 11 pages.
    EXPECT_EQ(doc->numberOfPages(), 5);
    EXPECT_EQ(doc->pages().size(), 11u);
}

TEST(MyPDFDocPages, FormOfAPageSharesItsResourcesAndJoinsContentByLineFeeds) {
    auto doc = MyPDFDoc::pdfDoc();
    const auto page = doc->addPageWithRect({0, 0, 200, 100});
    page->setCropBox({5, 5, 150, 90});
    page->setTrimBox({10, 10, 100, 50});
    auto parts = MyPDFArray::array();
    // The parts end without white space. Joined directly, cm and Q would run together into one
    // unknown operator, so the line feeds between them are needed.
    for (const char* text : {"q 1 0 0 1 0 0 cm", "Q", "q 0 g Q"}) {
        auto part = MyPDFStream::stream();
        part->setData(text);
        parts->addObject(part);
    }
    page->setContents(parts);

    const auto form = MyPDFDoc::formForPageObj(page);
    EXPECT_EQ(form->subtype(), "/Form");
    EXPECT_FALSE(form->type());
    EXPECT_FALSE(form->objectForKeyedSubscript("Matrix"));
    // The form takes the page's crop box as its bounds, not the larger media box.
    EXPECT_EQ(form->bbox(), (MyPDFRect{5, 5, 150, 90}));
    EXPECT_EQ(form->data(), "q 1 0 0 1 0 0 cm\nQ\nq 0 g Q");
    EXPECT_EQ(form->length(), static_cast<std::int64_t>(form->data().size()));
    EXPECT_EQ(form->resources(), page->resources());
    EXPECT_EQ(form->dataFormat(), MyPDFStream::kDecoded);
    EXPECT_FALSE(form->hasTrimBox());

    // Asking by page number also carries the trim box over, which the call on the page object does
    // not. An index past the last page gives null.
    const auto numbered = doc->formForPageNum(0);
    ASSERT_TRUE(numbered);
    EXPECT_EQ(numbered->trimBox(), (MyPDFRect{10, 10, 100, 50}));
    EXPECT_FALSE(doc->formForPageNum(1));
}

TEST(MyPDFDocPages, FormOfAPageThatInheritsResourcesTakesThem) {
    auto doc = MyPDFDoc::pdfDoc();
    const auto page = doc->addPageWithRect({0, 0, 200, 100});
    // The page's own empty resources must go first, or they would be found before the parent's.
    page->setResources(nullptr);
    auto shared = MyPDFDictionary::create();
    doc->pagesObj()->setResources(shared);
    EXPECT_EQ(MyPDFDoc::formForPageObj(page)->resources(), shared);
}

TEST(MyPDFDocPages, InheritedResourcesAreFoundFarUpAndNotInACycle) {
    // A hostile file can chain Parent links far deeper than any real page tree.
    constexpr std::size_t kLinks = 100'000;
    // Parent links are weak, so this vector is what keeps the nodes alive. Without it the chain
    // would fall apart while being built.
    std::vector<std::shared_ptr<MyPDFDictionary>> chain;
    chain.reserve(kLinks + 1);
    chain.push_back(MyPDFDictionary::create());
    for (std::size_t i = 0; i < kLinks; ++i) {
        auto node = MyPDFDictionary::create();
        node->setParent(chain.back());
        chain.push_back(std::move(node));
    }
    auto shared = MyPDFDictionary::create();
    chain.front()->setResources(shared);
    // The resources sit 100,000 links above the page, so the search must not use stack space for
    // each level.
    EXPECT_EQ(MyPDFDoc::formForPageObj(chain.back())->resources(), shared);

    // The chain closed into a ring without Resources: nothing is found, and the search ends.
    chain.front()->setResources(nullptr);
    chain.front()->setParent(chain.back());
    EXPECT_EQ(MyPDFDoc::formForPageObj(chain.back())->resources(), nullptr);
}

TEST(MyPDFDocPages, FormOfNoPageIsEmpty) {
    // A null page still gives a usable form, with a zero box and no data.
    const auto form = MyPDFDoc::formForPageObj(nullptr);
    EXPECT_EQ(form->bbox(), MyPDFRect{});
    EXPECT_EQ(form->data(), "");
}

TEST(MyPDFDocPages, AFormOutlivingItsDocumentStaysWhole) {
    // The count is taken before anything is made and compared after both scopes have closed, so an
    // object left alive shows up as a difference.
    const auto start = MyPDFObj::allocated();
    {
        std::shared_ptr<MyPDFStream> form;
        {
            auto doc = docWithPages(1);
            auto fonts = MyPDFDictionary::create();
            fonts->setObject(MyPDFDictionary::courier(), "F1");
            std::static_pointer_cast<MyPDFDictionary>(doc->pages()[0]->resources())
                ->setObject(fonts, "Font");
            // A cycle such as an annotation pointing back at its page.
            auto annots = MyPDFArray::array();
            // The page now owns the array and the array owns the page. Reference counts alone
            // would never free such a ring, so the final count also proves that it is broken up.
            annots->addObject(doc->pages()[0]);
            doc->pages()[0]->setObject(annots, "Annots");
            form = doc->formForPageNum(0);
        }
        // The document is gone by now. The resources and the font inside them must still be
        // reachable through the form alone.
        const auto resources = std::dynamic_pointer_cast<MyPDFDictionary>(form->resources());
        ASSERT_TRUE(resources);
        const auto fonts =
            std::dynamic_pointer_cast<MyPDFDictionary>(resources->objectForKeyedSubscript("Font"));
        ASSERT_TRUE(fonts);
        EXPECT_TRUE(fonts->objectForKeyedSubscript("F1"));
    }
    EXPECT_EQ(MyPDFObj::allocated(), start);
}

} // namespace
