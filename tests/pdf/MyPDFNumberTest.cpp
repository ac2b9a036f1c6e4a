/*
 * Checks how numbers become PDF text and how they convert, with integers, doubles and floats each
 * keeping their own rules.
 */
#include "pdf/MyPDFNumber.h"

#include <gtest/gtest.h>

namespace {

using qv::MyPDFNumber;

// Doubles are cut, so 595.2756 gives 595.275, and a tiny value keeps its zeros as 0.000. Floats
// are first rounded to 7 significant digits, so 1234.5678f gives 1234.568.
TEST(MyPDFNumber, WritesPositionalTextCutAfterThreeDecimals) {
    const struct {
        const char* label;
        MyPDFNumber::Value value;
        const char* text;
    } cases[] = {
        {"integer", std::int64_t{612}, "612"},
        {"negative integer", std::int64_t{-7}, "-7"},
        {"large integer", std::int64_t{9007199254740993}, "9007199254740993"},
        {"integral double", 100.0, "100"},
        {"two decimals", 841.89, "841.89"},
        {"cut, not rounded", 595.2756, "595.275"},
        {"negative cut", -3.14159, "-3.141"},
        {"tiny cut to zero", 0.0004, "0.000"},
        {"tinier", 0.000015, "0.000"},
        {"computed box corner", 595.2755905511812, "595.275"},
        {"float 0.1 from a file", 0.1f, "0.1"},
        {"float rounded to 7 digits", 1234.5678f, "1234.568"},
        {"float integral", 792.0f, "792"},
        {"large double, no exponent", 1.5e20, "150000000000000000000"},
        {"double below one", 0.5, "0.5"},
        {"zero", 0.0, "0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const auto number = MyPDFNumber::number(c.value);
        EXPECT_EQ(number->pdfString(), c.text);
        EXPECT_EQ(number->pdfData(), c.text);
    }
}

TEST(MyPDFNumber, NullObjectAndValues) {
    const auto null = MyPDFNumber::create();
    EXPECT_FALSE(null->number().has_value());
    EXPECT_EQ(null->pdfData(), "null");
    EXPECT_EQ(null->floatValue(), 0.0);

    const auto n = MyPDFNumber::number(std::int64_t{3});
    // Scaling turns the stored integer into a double; otherwise 3 * 0.5 would lose its fraction.
    n->scale(0.5);
    ASSERT_TRUE(std::holds_alternative<double>(*n->number()));
    EXPECT_EQ(n->pdfData(), "1.5");
    // floatValue reads single precision.
    EXPECT_EQ(MyPDFNumber::number(0.1)->floatValue(), static_cast<double>(0.1f));
}

// The fraction is dropped towards zero, and values beyond 64 bits stop at the nearest limit
// instead of overflowing in the conversion.
TEST(MyPDFNumber, IntegerValueCutsAndClamps) {
    EXPECT_EQ(MyPDFNumber::number(-2.9)->integerValue(), -2);
    EXPECT_EQ(MyPDFNumber::number(1e30)->integerValue(), INT64_MAX);
    EXPECT_EQ(MyPDFNumber::number(-1e30f)->integerValue(), INT64_MIN);
    EXPECT_EQ(MyPDFNumber::create()->integerValue(), 0);
}

// PDF has no syntax for infinity or NaN, so 0 is written in their place.
TEST(MyPDFNumber, NonFiniteValuesStayValidSyntax) {
    EXPECT_EQ(MyPDFNumber::number(std::numeric_limits<double>::infinity())->pdfData(), "0");
    EXPECT_EQ(MyPDFNumber::number(std::numeric_limits<double>::quiet_NaN())->pdfData(), "0");
}

} // namespace
