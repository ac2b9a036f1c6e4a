/*
 * Checks how a form stream is hooked into a page in two steps: it gets a free name in the page's
 * XObject resources, and an operator line that draws it by that name is put before the page's
 * content. The tests take each step alone, with the different shapes that resources and contents
 * can have, and then both together through addFormAtPoint, which makes the form from a page of
 * another document.
 */
#include "pdf/pageForms.h"

#include "pdf/MyPDFArray.h"
#include "pdf/MyPDFDoc.h"
#include "pdf/MyPDFStream.h"

#include <gtest/gtest.h>

namespace {

using namespace qv;

// The box starts at the origin; the data is a fixed small drawing that does not depend on the
// size.
std::shared_ptr<MyPDFStream> formOfSize(double width, double height) {
    auto form = MyPDFStream::stream();
    form->setSubtype("/Form");
    form->setBbox({0, 0, width, height});
    form->setData("0 0 1 rg 0 0 10 10 re f");
    return form;
}

// Gives null when the page has no resource dictionary or no XObject dictionary in it, so callers
// must check before use when either may be absent.
std::shared_ptr<MyPDFDictionary> xObjectsOf(const MyPDFDictionary& page) {
    const auto resources = std::dynamic_pointer_cast<MyPDFDictionary>(page.resources());
    return resources ? std::dynamic_pointer_cast<MyPDFDictionary>(
                           resources->objectForKeyedSubscript("XObject"))
                     : nullptr;
}

// A name is Te followed by the lowest free number above a base, which is 0 unless the dictionary
// has a Count entry: Count 5 gives Te6 even though Te1 is free. With Te1 to Te100 taken, no name
// is given.
TEST(PageForms, ResourceNamesStartAfterTheTakenOnes) {
    struct Row {
        const char* label;
        std::vector<std::string> taken;
        std::int64_t count; // -1: no Count entry
        std::optional<std::string> expected;
    };
    std::vector<std::string> all;
    for (int i = 1; i <= 100; ++i) {
        all.push_back("Te" + std::to_string(i));
    }
    const std::vector<Row> rows = {
        {"no XObject dictionary", {}, -2, "Te1"},
        {"empty", {}, -1, "Te1"},
        {"Te1 and Te2 taken", {"Te1", "Te2"}, -1, "Te3"},
        {"a gap is filled", {"Te1", "Te3"}, -1, "Te2"},
        {"Count moves the base", {}, 5, "Te6"},
        {"all hundred taken", all, -1, std::nullopt},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        auto doc = MyPDFDoc::pdfDoc();
        const auto page = doc->addPageWithRect({0, 0, 600, 800});
        // A count of -2 leaves the resources without an XObject dictionary, while -1 adds one
        // without a Count entry.
        if (row.count != -2) {
            auto xObjects = MyPDFDictionary::create();
            for (const auto& name : row.taken) {
                xObjects->setObject(formOfSize(1, 1), name);
            }
            if (row.count >= 0) {
                xObjects->setCount(row.count);
            }
            std::static_pointer_cast<MyPDFDictionary>(page->resources())
                ->setObject(xObjects, "XObject");
        }
        const auto form = formOfSize(10, 10);
        const auto name = addFormToPageResource(page, form);
        EXPECT_EQ(name, row.expected);
        const auto xObjects = xObjectsOf(*page);
        // Holds for the -2 row too, so the call must have created the missing dictionary.
        ASSERT_TRUE(xObjects);
        if (name) {
            EXPECT_EQ(xObjects->objectForKeyedSubscript(*name), form);
        }
        // Count is itself an entry of the dictionary. The Count row therefore ends with 0 + 1 + 1
        // = 2 entries, and the full row stays at 100 because nothing is added.
        EXPECT_EQ(xObjects->numberOfChildren(),
                  row.taken.size() + (row.count >= 0 ? 1 : 0) + (name ? 1 : 0));
    }
}

TEST(PageForms, APageWithoutOwnResourcesGetsACopyOfTheInherited) {
    auto doc = MyPDFDoc::pdfDoc();
    const auto page = doc->addPageWithRect({0, 0, 600, 800});
    // Takes away the page's own resources so that only those of the page-tree root apply.
    page->setResources(nullptr);
    auto inherited = MyPDFDictionary::create();
    auto fonts = MyPDFDictionary::create();
    inherited->setObject(fonts, "Font");
    doc->pagesObj()->setResources(inherited);

    EXPECT_EQ(addFormToPageResource(page, formOfSize(1, 1)), "Te1");
    const auto own = std::dynamic_pointer_cast<MyPDFDictionary>(page->resources());
    ASSERT_TRUE(own);
    EXPECT_NE(own, inherited);
    // The copy is shallow: the new dictionary shares the same Font object with the inherited one.
    EXPECT_EQ(own->objectForKeyedSubscript("Font"), fonts);
    // The form must not land in the inherited dictionary, where other pages under the same root
    // would see it too.
    EXPECT_FALSE(inherited->objectForKeyedSubscript("XObject"));
}

TEST(PageForms, DefaultMatrixCentresTheFormBySize) {
    struct Row {
        const char* label;
        MyPDFRect crop;
        MyPDFRect bbox;
        const char* matrix;
    };
    // Each offset is half the difference of the sizes: (600 - 200) / 2 = 200 and (800 - 200) / 2 =
    // 300. A form larger than the page gets negative offsets, as in (100 - 101) / 2 = -0.5, and so
    // sticks out equally on both sides.
    const std::vector<Row> rows = {
        {"smaller form", {0, 0, 600, 800}, {0, 0, 200, 200}, "1 0 0 1 200.000000 300.000000"},
        {"origins ignored",
         {50, 50, 600, 800},
         {10, 10, 200, 200},
         "1 0 0 1 200.000000 300.000000"},
        {"larger form", {0, 0, 100, 100}, {0, 0, 101, 300}, "1 0 0 1 -0.500000 -100.000000"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        auto doc = MyPDFDoc::pdfDoc();
        const auto page = doc->addPageWithRect(row.crop);
        const auto form = formOfSize(1, 1);
        form->setBbox(row.bbox);
        std::static_pointer_cast<MyPDFStream>(page->contents())->setData("BT ET");
        addFormToPageContent(page, form, "Te1");
        // The q and Q around the drawing keep the matrix from reaching the old content, which
        // follows unchanged after the newline.
        EXPECT_EQ(std::static_pointer_cast<MyPDFStream>(page->contents())->data(),
                  std::string("q ") + row.matrix + " cm /Te1 Do Q\nBT ET");
    }
}

// A contents array is read as one sequence, so a prefix on its first stream is enough to draw the
// form beneath everything else. The matrix given here is used as written, without the six decimals
// of a computed one.
TEST(PageForms, PrefixGoesOnTheFirstStreamOnly) {
    auto doc = MyPDFDoc::pdfDoc();
    const auto page = doc->addPageWithRect({0, 0, 100, 100});
    auto parts = MyPDFArray::array();
    for (const char* text : {"A", "B", "C"}) {
        auto part = MyPDFStream::stream();
        part->setData(text);
        parts->addObject(part);
    }
    page->setContents(parts);
    addFormToPageContent(page, formOfSize(100, 100), "Te4", "1 0 0 1 5 6");
    const auto children = parts->children();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(std::static_pointer_cast<MyPDFStream>(children[0])->data(),
              "q 1 0 0 1 5 6 cm /Te4 Do Q\nA");
    EXPECT_EQ(std::static_pointer_cast<MyPDFStream>(children[1])->data(), "B");
    EXPECT_EQ(std::static_pointer_cast<MyPDFStream>(children[2])->data(), "C");
}

TEST(PageForms, ContentThatCannotTakeAPrefixGetsAStreamBeforeIt) {
    struct Row {
        const char* label;
        std::shared_ptr<MyPDFObj> contents;
        std::size_t parts; // 0: a single stream
    };
    auto compressed = MyPDFStream::stream();
    compressed->setData("x");
    // Marks the data as already compressed, so plain operators cannot simply be put before its
    // bytes.
    compressed->setDataFormat(MyPDFStream::kFlateWritten);
    const std::vector<Row> rows = {
        {"no contents", nullptr, 0},
        {"compressed stream", compressed, 2},
        {"empty array", MyPDFArray::array(), 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        auto doc = MyPDFDoc::pdfDoc();
        const auto page = doc->addPageWithRect({0, 0, 100, 100});
        page->setContents(row.contents);
        addFormToPageContent(page, formOfSize(100, 100), "Te1");
        // Form and page are the same size, so centring gives offsets of zero.
        const std::string prefix = "q 1 0 0 1 0.000000 0.000000 cm /Te1 Do Q\n";
        // With no contents at all the prefix becomes a plain stream; an array is needed only where
        // one exists or where two streams must be joined.
        if (row.parts == 0) {
            const auto stream = std::dynamic_pointer_cast<MyPDFStream>(page->contents());
            ASSERT_TRUE(stream);
            EXPECT_EQ(stream->data(), prefix);
            continue;
        }
        const auto array = std::dynamic_pointer_cast<MyPDFArray>(page->contents());
        ASSERT_TRUE(array);
        ASSERT_EQ(array->numberOfChildren(), row.parts);
        EXPECT_EQ(std::static_pointer_cast<MyPDFStream>(array->objectAtIndexedSubscript(0))->data(),
                  prefix);
        if (row.parts == 2) {
            // The compressed stream must be the same object as before, moved to second place.
            EXPECT_EQ(array->objectAtIndexedSubscript(1), compressed);
        }
    }
}

TEST(PageForms, FormAtPointUsesTheGivenOrigin) {
    auto source = MyPDFDoc::pdfDoc();
    std::static_pointer_cast<MyPDFStream>(source->addPageWithRect({0, 0, 50, 50})->contents())
        ->setData("0 g 0 0 50 50 re f");
    auto doc = MyPDFDoc::pdfDoc();
    const auto page = doc->addPageWithRect({0, 0, 300, 300});
    // The point goes straight into the matrix as the offset, with no centring: 12.5 and 40 become
    // the last two numbers.
    addFormAtPoint(*source, 0, page, 12.5, 40);
    EXPECT_EQ(std::static_pointer_cast<MyPDFStream>(page->contents())->data(),
              "q 1 0 0 1 12.500000 40.000000 cm /Te1 Do Q\n");
    const auto form =
        std::dynamic_pointer_cast<MyPDFStream>(xObjectsOf(*page)->objectForKeyedSubscript("Te1"));
    ASSERT_TRUE(form);
    // The form carries the source page's content as it was.
    EXPECT_EQ(form->data(), "0 g 0 0 50 50 re f");

    // The source has one page, so index 1 is past its end; the call must add nothing, and Te1
    // stays the only entry.
    addFormAtPoint(*source, 1, page, 0, 0);
    EXPECT_EQ(xObjectsOf(*page)->numberOfChildren(), 1u);
}

} // namespace
