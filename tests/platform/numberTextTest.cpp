/*
 * Checks that numbers turn into text and back the same way whatever the process locale is, and
 * that parsing accepts a text only if all of it is a number.
 */
#include "platform/core/numberText.h"

#include <clocale>
#include <limits>

#include <gtest/gtest.h>

namespace {

TEST(NumberText, FormatsShortestAndIgnoresLocale) {
    // A locale with a decimal comma must not change anything.
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(plat::formatDouble(2.5), "2.5");
    EXPECT_EQ(plat::formatDouble(1.0), "1");
    EXPECT_EQ(plat::formatDouble(0.1), "0.1");
    EXPECT_EQ(plat::formatDouble(-0.25), "-0.25");
    EXPECT_EQ(plat::formatDouble(std::numeric_limits<double>::quiet_NaN()), "nan");
    // The smallest 64-bit value has no positive counterpart, so formatting it by negating first
    // would overflow.
    EXPECT_EQ(plat::formatInteger(std::numeric_limits<std::int64_t>::min()),
              "-9223372036854775808");
    EXPECT_EQ(plat::formatUnsigned(18446744073709551615u), "18446744073709551615");
    EXPECT_EQ(plat::parseDouble("2.5"), 2.5);
    // Sets the plain "C" locale again so that later tests in the process don't inherit the comma.
    std::setlocale(LC_NUMERIC, "C");
}

TEST(NumberText, ParsesOnlyWholeNumbers) {
    const struct {
        const char* label;
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"plain", "42", 42},
        {"negative", "-7", -7},
        {"trailing text", "42x", std::nullopt},
        {"leading space", " 1", std::nullopt},
        {"empty", "", std::nullopt},
        {"overflow", "9223372036854775808", std::nullopt},
    };
    // The overflow row is one above the largest signed 64-bit value; it gives nullopt, neither
    // wrapping nor stopping at the limit.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(plat::parseInteger(c.text), c.value);
    }
    // The part before the comma is not returned as 1; leftover text voids the whole number.
    EXPECT_EQ(plat::parseDouble("1,5"), std::nullopt);
}

} // namespace
