/*
 * Builds dictionaries in memory and compares their written bytes, typed getters and page boxes
 * with fixed expectations. Entries keep their insertion order, while the parent is a weak link
 * kept apart from them and written last. The box tests join a page to a node with setParent,
 * because box lookups climb that link. Streams and arrays take part where a dictionary has to hold
 * or join them.
 */
#include "pdf/MyPDFDictionary.h"

#include "pdf/MyPDFArray.h"
#include "pdf/MyPDFName.h"
#include "pdf/MyPDFNumber.h"
#include "pdf/MyPDFStream.h"
#include "pdf/MyPDFString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qv;

TEST(MyPDFDictionary, EntriesKeepInsertionOrderAndReplacedEntriesTheirPlace) {
    auto dict = MyPDFDictionary::create();
    dict->setInteger(1, "B");
    dict->setInteger(2, "A");
    dict->setInteger(3, "C");
    // The second write to B keeps the slot of the first, so B still leads the output although its
    // value 4 came last.
    dict->setInteger(4, "B");
    EXPECT_EQ(dict->pdfData(), "<<\n/B 4\n/A 2\n/C 3\n>>\n");
    // Storing null removes the entry. The A written next is therefore a new entry and lands after
    // C instead of returning to its old place.
    dict->setObject(nullptr, "A");
    dict->setInteger(5, "A");
    EXPECT_EQ(dict->pdfData(), "<<\n/B 4\n/C 3\n/A 5\n>>\n");
    EXPECT_EQ(dict->integerForKey("C"), 3);
    EXPECT_EQ(dict->numberOfChildren(), 3u);
}

TEST(MyPDFDictionary, LargeDictionariesFindReplaceAndRemoveLikeSmallOnes) {
    // Sizes on both sides of the point where lookups switch from a search to an index.
    for (const int size : {4, 15, 16, 17, 40}) {
        SCOPED_TRACE(size);
        auto dict = MyPDFDictionary::create();
        for (int i = 0; i < size; ++i) {
            dict->setInteger(i, "K" + std::to_string(i));
        }
        // Removing K1 moves the later entries one place forward, so an index holding old positions
        // would fail the lookups below. For size 4 the keys end up as K0, K2, K3, K1.
        dict->setObject(nullptr, "K1");
        dict->setInteger(100, "K2");
        dict->setInteger(200, "K1");
        std::vector<std::string> keys;
        for (const auto& [key, value] : dict->dictionary()) {
            keys.push_back(key);
        }
        std::vector<std::string> expected{"K0"};
        for (int i = 2; i < size; ++i) {
            expected.push_back("K" + std::to_string(i));
        }
        expected.push_back("K1");
        EXPECT_EQ(keys, expected);
        EXPECT_EQ(dict->integerForKey("K1"), 200);
        EXPECT_EQ(dict->integerForKey("K2"), 100);
        EXPECT_EQ(dict->integerForKey("K" + std::to_string(size - 1)), size - 1);
        EXPECT_FALSE(dict->objectForKeyedSubscript("K" + std::to_string(size)));
        // Removing the very first entry shifts the whole rest. The last key must still be found
        // afterwards, and one entry fewer than size remains.
        dict->setObject(nullptr, "K0");
        EXPECT_FALSE(dict->objectForKeyedSubscript("K0"));
        EXPECT_EQ(dict->integerForKey("K" + std::to_string(size - 1)), size - 1);
        EXPECT_EQ(dict->numberOfChildren(), static_cast<std::size_t>(size - 1));
    }
}

TEST(MyPDFDictionary, ParentLineComesLast) {
    auto parent = MyPDFDictionary::pages();
    parent->setObjNum(3);
    auto onlyParent = MyPDFDictionary::create();
    onlyParent->setParent(parent);
    EXPECT_EQ(onlyParent->pdfData(), "<<\n/Parent 3 0 R\n>>\n");

    auto page = MyPDFDictionary::create();
    // The parent is set before the other entries here, yet its line still comes out last.
    page->setParent(parent);
    page->setType("Page");
    page->setMediaBox({0, 0, 612, 792});
    // A box array is written by reference, so it needs a number for the expected 7 0 R.
    page->objectForKeyedSubscript("MediaBox")->setObjNum(7);
    EXPECT_EQ(page->pdfData(), "<<\n/Type /Page\n/MediaBox 7 0 R\n/Parent 3 0 R\n>>\n");
}

TEST(MyPDFDictionary, ParentIsAWeakLink) {
    auto page = MyPDFDictionary::create();
    {
        auto parent = MyPDFDictionary::pages();
        page->setParent(parent);
        EXPECT_EQ(page->parent(), parent);
    }
    EXPECT_EQ(page->parent(), nullptr);
    EXPECT_EQ(page->pdfData(), "<<\n>>\n");
}

TEST(MyPDFDictionary, KeysThatNeedItAreEscapedLikeNames) {
    // Bytes that cannot stand in a name are written as a number sign and two lowercase hex digits,
    // so a blank becomes #20. Other text goes through Mac OS Roman first: the two UTF-8 bytes of
    // the third-last row turn into the single byte 8a. A key that has no such form, or is too
    // long, leaves a bare slash, but its value is still written.
    const struct {
        const char* label;
        std::string key;
        const char* bytes;
    } cases[] = {
        {"plain", "Type", "<<\n/Type 1\n>>\n"},
        {"underscore stays", "GTS_PDFXVersion", "<<\n/GTS_PDFXVersion 1\n>>\n"},
        {"blank", "A B", "<<\n/A#20B 1\n>>\n"},
        {"number sign", "A#", "<<\n/A#23 1\n>>\n"},
        {"slash", "a/b", "<<\n/a#2fb 1\n>>\n"},
        {"delimiter", "a>>b", "<<\n/a#3e#3eb 1\n>>\n"},
        {"Mac OS Roman byte", "\xC3\xA4", "<<\n/#8a 1\n>>\n"},
        {"no Mac OS Roman form", "\xE4\xB8\xAD", "<<\n/ 1\n>>\n"},
        {"too long", std::string(512, 'k'), "<<\n/ 1\n>>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto dict = MyPDFDictionary::create();
        dict->setInteger(1, c.key);
        EXPECT_EQ(dict->pdfData(), c.bytes);
    }
    // 511 bytes is the longest key that is still written; the table's last row, one byte longer,
    // loses its text.
    auto longest = MyPDFDictionary::create();
    longest->setInteger(1, std::string(511, 'k'));
    EXPECT_EQ(longest->pdfData(), "<<\n/" + std::string(511, 'k') + " 1\n>>\n");
}

TEST(MyPDFDictionary, TypedAccessors) {
    auto page = MyPDFDictionary::create();
    page->setType("Page");
    EXPECT_EQ(page->type(), "/Page");
    // A leading slash is accepted and not doubled, so both spellings store the same name.
    page->setType("/Page");
    EXPECT_EQ(page->type(), "/Page");
    EXPECT_TRUE(page->isPage());
    page->setTitle("T(1)");
    EXPECT_EQ(page->title(), "T(1)");
    EXPECT_TRUE(page->objectForKeyedSubscript("Title")->isString());
    // Passing no value removes the entry, even though it was stored as a string and not as a name.
    page->setName(std::nullopt, "Title");
    EXPECT_EQ(page->title(), std::nullopt);
    // The text 7 is not parsed as a number. The getter gives 0 for it, just as for a missing key,
    // so 0 alone does not tell the two apart.
    page->setString("7", "S");
    EXPECT_EQ(page->integerForKey("S"), 0);
    EXPECT_EQ(page->integerForKey("missing"), 0);

    auto node = MyPDFDictionary::pages();
    node->setCount(12);
    EXPECT_EQ(node->count(), 12);
    EXPECT_EQ(node->numberOfChildren(), 3u);
    // A page tree node shows its page count as its display text.
    EXPECT_EQ(node->pdfString(), "12");
    EXPECT_TRUE(node->isPages());
}

TEST(MyPDFDictionary, TypeTestsAndDisplayTexts) {
    auto image = MyPDFStream::stream();
    image->setType("XObject");
    image->setSubtype("Image");
    image->setWidth(640);
    image->setHeight(480);
    EXPECT_TRUE(image->isXObj());
    EXPECT_TRUE(image->isImage());
    EXPECT_EQ(image->pdfString(), "Image (640 x 480)");

    auto form = MyPDFDictionary::create();
    // No type is set on this one, so the subtype alone is enough to make it an XObject.
    form->setSubtype("Form");
    EXPECT_TRUE(form->isXObj());
    EXPECT_TRUE(form->isForm());
    EXPECT_EQ(form->pdfString(), "/Form");

    const auto font = MyPDFDictionary::courier();
    EXPECT_TRUE(font->isFont());
    EXPECT_EQ(font->pdfString(), "/Courier");
    EXPECT_EQ(MyPDFDictionary::ttFont("Arial")->pdfData(),
              "<<\n/Type /Font\n/Subtype /TrueType\n/Name /Arial\n/BaseFont /Arial\n"
              "/Encoding /MacRomanEncoding\n>>\n");
    EXPECT_EQ(MyPDFDictionary::create()->pdfString(), "");

    auto colors = MyPDFArray::array();
    colors->setKey("ColorSpace");
    EXPECT_TRUE(colors->isColorSpace());
    // The key by itself does not decide: a name under the same key is no colour space, while the
    // empty array above is one.
    auto name = MyPDFName::nameWithString("DeviceRGB");
    name->setKey("ColorSpace");
    EXPECT_FALSE(name->isColorSpace());
}

TEST(MyPDFDictionary, FactoriesFromText) {
    // The leading slash picks the kind of object: with it the text becomes a name, without it a
    // string.
    const auto dict = MyPDFDictionary::dictionary({{"A", "/N"}, {"B", "text"}});
    EXPECT_TRUE(dict->objectForKeyedSubscript("A")->isName());
    EXPECT_TRUE(dict->objectForKeyedSubscript("B")->isString());
    EXPECT_EQ(MyPDFDictionary::resources({"PDF", "Text"})->stringForKey("ProcSet"), "[/PDF /Text]");
}

std::shared_ptr<MyPDFArray> numberArray(const std::vector<double>& values) {
    auto array = MyPDFArray::array();
    for (double v : values) {
        // Values are narrowed to single precision. The whole numbers used in the table below are
        // exact in that form, so the rectangles can be compared for equality.
        array->addObject(MyPDFNumber::number(static_cast<float>(v)));
    }
    return array;
}

using Boxes = std::vector<std::pair<const char*, std::vector<double>>>;

TEST(MyPDFDictionary, BoxInheritance) {
    using Query = MyPDFRect (MyPDFDictionary::*)() const;
    const MyPDFRect letter{0, 0, 612, 792};
    // The rows give boxes as two corners, while the expected rectangles hold origin and size: 10,
    // 20, 110, 70 becomes 10, 20, 100, 50. A page's own three-element crop box hides the node's
    // valid one, so the answer is the media box and not 5, 5, 4, 4. A trim box of zero width is
    // passed over as well. Art box and bbox are not inherited and give zero when only the node has
    // them.
    const struct {
        const char* label;
        Boxes page;
        Boxes node;
        Query query;
        MyPDFRect expected;
    } cases[] = {
        {"own media box", {{"MediaBox", {0, 0, 612, 792}}}, {}, &MyPDFDictionary::mediaBox, letter},
        {"inherited media box",
         {},
         {{"MediaBox", {0, 0, 612, 792}}},
         &MyPDFDictionary::mediaBox,
         letter},
        {"no crop box: the media box",
         {},
         {{"MediaBox", {0, 0, 612, 792}}},
         &MyPDFDictionary::cropBox,
         letter},
        {"no bleed or trim box: the media box",
         {},
         {{"MediaBox", {0, 0, 612, 792}}},
         &MyPDFDictionary::trimBox,
         letter},
        {"three-element crop box: the media box",
         {{"CropBox", {1, 2, 3}}},
         {{"MediaBox", {0, 0, 612, 792}}, {"CropBox", {5, 5, 9, 9}}},
         &MyPDFDictionary::cropBox,
         letter},
        {"inherited crop box",
         {},
         {{"MediaBox", {0, 0, 612, 792}}, {"CropBox", {10, 20, 110, 70}}},
         &MyPDFDictionary::cropBox,
         {10, 20, 100, 50}},
        {"own bleed box before the crop box",
         {{"BleedBox", {1, 1, 11, 11}}},
         {{"CropBox", {10, 20, 110, 70}}},
         &MyPDFDictionary::bleedBox,
         {1, 1, 10, 10}},
        {"empty trim box falls back",
         {{"TrimBox", {5, 5, 5, 9}}},
         {{"MediaBox", {0, 0, 612, 792}}},
         &MyPDFDictionary::trimBox,
         letter},
        {"inherited art box is zero", {}, {{"ArtBox", {1, 1, 5, 5}}}, &MyPDFDictionary::artBox, {}},
        {"own art box", {{"ArtBox", {1, 1, 5, 5}}}, {}, &MyPDFDictionary::artBox, {1, 1, 4, 4}},
        {"inherited bbox is zero", {}, {{"BBox", {0, 0, 5, 5}}}, &MyPDFDictionary::bbox, {}},
        {"reversed corners keep their sign",
         {{"MediaBox", {100, 0, 0, 50}}},
         {},
         &MyPDFDictionary::mediaBox,
         {100, 0, -100, 50}},
        {"nothing anywhere", {}, {}, &MyPDFDictionary::trimBox, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The node has to live as long as the page is queried, because the page holds it only
        // weakly.
        auto node = MyPDFDictionary::pages();
        auto page = MyPDFDictionary::create();
        page->setParent(node);
        for (const auto& [key, values] : c.page) {
            page->setObject(numberArray(values), key);
        }
        for (const auto& [key, values] : c.node) {
            node->setObject(numberArray(values), key);
        }
        EXPECT_EQ(((*page).*c.query)(), c.expected);
    }
}

TEST(MyPDFDictionary, ShortBoxesArePassedOverOnlyByTheObjectLookup) {
    auto node = MyPDFDictionary::pages();
    node->setCropBox({5, 5, 10, 10});
    auto page = MyPDFDictionary::create();
    page->setParent(node);
    auto three = MyPDFArray::array();
    for (int i = 0; i < 3; ++i) {
        three->addObject(MyPDFNumber::number(std::int64_t{i}));
    }
    page->setObject(three, "CropBox");
    // The two lookups differ for a short array. The rectangle getter stops at the page's own three
    // numbers and gives zero, while the object getter goes on to the parent and returns its
    // four-number array.
    EXPECT_EQ(page->getBoxRect("CropBox"), MyPDFRect{});
    EXPECT_EQ(page->getBoxRectObj("CropBox"), node->objectForKeyedSubscript("CropBox"));
    EXPECT_FALSE(page->hasTrimBox());
}

TEST(MyPDFDictionary, BoxSettersStoreCornersAsDoubles) {
    auto page = MyPDFDictionary::create();
    page->setCropBox({10, 20, 100, 50});
    auto crop = page->objectForKeyedSubscript("CropBox");
    // The setter turns origin and size into corners: 10 + 100 = 110 and 20 + 50 = 70.
    EXPECT_EQ(crop->pdfData(), "[10 20 110 70 ]\n");
    // The raw pointer outlives the temporary it is taken from because crop still holds the array
    // with its elements.
    const auto* first = dynamic_cast<MyPDFNumber*>(
        std::static_pointer_cast<MyPDFArray>(crop)->objectAtIndexedSubscript(0).get());
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(std::holds_alternative<double>(*first->number()));
    page->setMediaBox({0, 0, 595.2755905511812, 841.8897637795276});
    // Decimals are cut after the third place, not rounded: 595.27559 is written as 595.275, where
    // rounding would give 595.276.
    EXPECT_EQ(page->objectForKeyedSubscript("MediaBox")->pdfData(), "[0 0 595.275 841.889 ]\n");
}

TEST(MyPDFDictionary, SetBoxRectsForPageSharesInheritedBoxes) {
    auto node = MyPDFDictionary::pages();
    node->setMediaBox({0, 0, 612, 792});
    node->setTrimBox({10, 10, 500, 700});
    auto page = MyPDFDictionary::create();
    page->setParent(node);
    // The inherited media box becomes a separate array on the page, so changing it later leaves
    // the node alone. The inherited trim box is the very same object as the node's. No crop box
    // entry is added, since neither level has one.
    page->setBoxRectsForPage();
    EXPECT_NE(page->objectForKeyedSubscript("MediaBox"), node->objectForKeyedSubscript("MediaBox"));
    EXPECT_EQ(page->mediaBox(), (MyPDFRect{0, 0, 612, 792}));
    EXPECT_EQ(page->objectForKeyedSubscript("CropBox"), nullptr);
    EXPECT_EQ(page->objectForKeyedSubscript("TrimBox"), node->objectForKeyedSubscript("TrimBox"));

    auto orphan = MyPDFDictionary::create();
    // With no box to inherit, the page still receives a media box, made of zeros.
    orphan->setBoxRectsForPage();
    EXPECT_EQ(orphan->objectForKeyedSubscript("MediaBox")->pdfData(), "[0 0 0 0 ]\n");
}

TEST(MyPDFDictionary, ParentCycleEndsTheBoxSearch) {
    auto a = MyPDFDictionary::create();
    auto b = MyPDFDictionary::create();
    // Each dictionary is now the other's parent, so a search that simply climbed until it met null
    // would never return. The lookups must end and report nothing found.
    a->setParent(b);
    b->setParent(a);
    EXPECT_EQ(a->mediaBox(), MyPDFRect{});
    EXPECT_EQ(a->getBoxRectObj("MediaBox"), nullptr);
    EXPECT_EQ(a->trimBox(), MyPDFRect{});
}

TEST(MyPDFDictionary, ContentsData) {
    auto page = MyPDFDictionary::create();
    // A page without contents gives no value, which differs from an empty string.
    EXPECT_EQ(page->contentsData(), std::nullopt);
    auto one = MyPDFStream::stream();
    // The trailing blank matters: the parts are joined with nothing between them, so it is what
    // separates the two operators in the final q Q.
    one->setData("q ");
    page->setContents(one);
    EXPECT_EQ(page->contentsData(), "q ");
    auto two = MyPDFStream::stream();
    two->setData("Q");
    auto list = MyPDFArray::array();
    list->addObject(one);
    list->addObject(two);
    page->setContents(list);
    EXPECT_EQ(page->contentsData(), "q Q");
}

} // namespace
