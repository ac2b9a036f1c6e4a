/*
 * Checks how an array writes itself as PDF bytes, how it renders as display text, when it counts
 * as a page box and how it reports bad indexes. The arrays are mostly built by one helper from a
 * list of numbers, then given a key or further children where a case needs them. Object numbers
 * are set by hand, since no document hands them out here.
 */
#include "pdf/MyPDFArray.h"

#include "pdf/MyPDFDictionary.h"
#include "pdf/MyPDFName.h"
#include "pdf/MyPDFNumber.h"
#include "pdf/MyPDFString.h"

#include <gtest/gtest.h>

namespace {

using namespace qv;

std::shared_ptr<MyPDFArray> numbers(std::initializer_list<MyPDFNumber::Value> values) {
    auto array = MyPDFArray::array();
    for (const auto& v : values) {
        array->addObject(MyPDFNumber::number(v));
    }
    return array;
}

TEST(MyPDFArray, WritesScalarsInPlaceAndContainersByReference) {
    auto mixed = MyPDFArray::array();
    mixed->addObject(MyPDFNumber::number(std::int64_t{1}));
    mixed->addObject(MyPDFString::stringWithString("x"));
    mixed->addObject(MyPDFName::nameWithString("N"));
    EXPECT_EQ(mixed->pdfData(), "[1 (x) /N ]\n");

    auto refs = MyPDFArray::array();
    auto a = MyPDFDictionary::create();
    auto b = MyPDFArray::array();
    // The numbers must be set before writing, because a child container appears only as its
    // reference, here 3 0 R and 4 0 R.
    a->setObjNum(3);
    b->setObjNum(4);
    refs->addObject(a);
    refs->addObject(b);
    EXPECT_EQ(refs->pdfData(), "[3 0 R 4 0 R ]\n");
    EXPECT_EQ(MyPDFArray::array()->pdfData(), "[]\n");
    EXPECT_EQ(numbers({std::int64_t{0}, std::int64_t{0}, std::int64_t{612}, std::int64_t{792}})
                  ->pdfData(),
              "[0 0 612 792 ]\n");
}

TEST(MyPDFArray, DisplayTextIsEmptyWhenAChildIsAContainer) {
    auto array = numbers({std::int64_t{1}, 2.5});
    // Display text has no blank before the closing bracket, unlike the written bytes.
    EXPECT_EQ(array->pdfString(), "[1 2.5]");
    array->addObject(MyPDFDictionary::create());
    EXPECT_EQ(array->pdfString(), "");
}

TEST(MyPDFArray, IsBoxNeedsABoxKeyAndFourNumbers) {
    const struct {
        const char* label;
        std::optional<std::string> key;
        std::shared_ptr<MyPDFArray> array;
        bool isBox;
    } cases[] = {
        {"media box", "MediaBox", numbers({0.0, 0.0, 612.0, 792.0}), true},
        {"bbox", "BBox", numbers({0.0, 0.0, 1.0, 1.0}), true},
        {"three numbers", "CropBox", numbers({0.0, 0.0, 1.0}), false},
        {"other key", "Rect", numbers({0.0, 0.0, 1.0, 1.0}), false},
        {"no key", std::nullopt, numbers({0.0, 0.0, 1.0, 1.0}), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        c.array->setKey(c.key);
        EXPECT_EQ(c.array->isBox(), c.isBox);
    }
    // Four children are not enough: the last one is a name, so the box test fails despite a valid
    // key.
    auto withName = numbers({0.0, 0.0, 1.0});
    withName->addObject(MyPDFName::nameWithString("X"));
    withName->setKey("TrimBox");
    EXPECT_FALSE(withName->isBox());
}

TEST(MyPDFArray, BoxStringInMillimetres) {
    // Points become millimetres by 25.4 / 72, so 595.2756 gives 210 and 36 gives 12.700.
    EXPECT_EQ(numbers({0.0, 0.0, 595.2756f, 841.8898f})->boxString(), "[0 0 210 297]");
    EXPECT_EQ(numbers({std::int64_t{72}, 36.0})->boxString(), "[25.400 12.700]");
}

TEST(MyPDFArray, SubscriptsAndCallerErrors) {
    auto array = numbers({std::int64_t{1}, std::int64_t{2}});
    // Replaces the child at index 1, so the count stays at two.
    array->setObject(MyPDFName::nameWithString("Z"), 1);
    EXPECT_EQ(array->objectAtIndexedSubscript(1)->pdfString(), "/Z");
    EXPECT_EQ(array->numberOfChildren(), 2u);
    EXPECT_THROW(array->objectAtIndexedSubscript(2), std::out_of_range);
    EXPECT_THROW(array->setObject(MyPDFName::create(), 5), std::out_of_range);
    EXPECT_THROW(array->addObject(nullptr), std::invalid_argument);
}

} // namespace
