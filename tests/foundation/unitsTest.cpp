/*
 * Checks conversion between points, other units, fixed-point integers and text. In the fixed form
 * one point is 65536, while kNone keeps the integer unscaled, so the same number means different
 * things depending on the unit passed with it. The read and write tables sit in one helper that
 * runs twice, first in the locale already in force and then under a German one, because parsing
 * and printing must not follow the C library's decimal separator. The remaining tests cover
 * clamping, buffer bounds and logging, and those that change process-wide state put it back
 * themselves.
 */
#include "foundation/units.h"

#include "platform/core/systemLog.h"

#include <gtest/gtest.h>

#include <array>
#include <clocale>
#include <cmath>
#include <limits>
#include <string>

namespace {

using qv::MyUnits;

// Lets the tables use raw numbers such as -3 and 7, to see how the conversions treat values
// outside the ordinary units.
MyUnits unit(int u) {
    return static_cast<MyUnits>(u);
}

// The rows every locale must read and write alike.
void checkNumberTable() {
    // The unit applies when the text names none: "1,5" in unit 2 is 1.5 * 72 = 108 points. A
    // suffix of mm or pt overrides it, but "2 in" with unit 3 still reads as 2 mm. Plus and minus
    // are operators, so "1e-3" gives 1 - 3 = -2, and "3-1-1" gives 3, as 3 - (1 - 1) does, not 1.
    const struct {
        const char* text;
        int unit;
        float points;
    } reads[] = {
        {"1,5", 2, 108.0f},
        {"12,5", 3, 35.43307f},
        {"10+2,5", 3, 35.43307f},
        {"50", 6, 0.5f},
        {"10 mm", 1, 28.346457f},
        {"2pt", 3, 2.0f},
        {"-5", 1, -5.0f},
        {"3-1-1", 1, 3.0f},
        {"3+", 1, 3.0f},
        {"1.5", 1, 1.5f},
        {"  7", 0, 7.0f},
        {"1e-3", 1, -2.0f},
        {"inf", 1, 0.0f},
        {"nan", 1, 0.0f},
        {"-inf", 1, 0.0f},
        {"abc", 3, 0.0f},
        {"", 1, 0.0f},
        {"2 in", 3, 2.0f / (25.4f / 72.0f)},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(std::string("floatWithString \"") + r.text + "\" unit " +
                     std::to_string(r.unit));
        // The tolerance is relative plus a small absolute part, which keeps it above zero for rows
        // that expect 0.
        EXPECT_NEAR(qv::floatWithString(std::string(r.text), unit(r.unit)), r.points,
                    std::abs(r.points) * 1e-6f + 1e-6f);
    }

    // The got strings are computed while this table is built, so they are written under the locale
    // in force at the call. Fixed values print with at most two decimals and no trailing zeros: 10
    // points are 3.5277 mm, written "3.53 mm". A negative digit count acts like zero digits.
    const struct {
        const char* label;
        std::string got;
        std::string expected;
    } writes[] = {
        {"1.5 pts", qv::stringWithFixed(98304, MyUnits::kPoints, true), "1.5 pts"},
        {"10 pts in mm", qv::stringWithFixed(10 * 65536, MyUnits::kMillimetres, true), "3.53 mm"},
        {"plain 100", qv::stringWithFixed(100, MyUnits::kNone, true), "100"},
        {"zero in mm", qv::stringWithFixed(0, MyUnits::kMillimetres, false), "0"},
        {"zero in %", qv::stringWithFixed(0, MyUnits::kPercent, false), "0"},
        {"unit 5 no suffix", qv::stringWithFixed(65536, MyUnits::kFactorOne, true), "1"},
        {"inches suffix", qv::stringWithFixed(72 * 65536, MyUnits::kInches, true), "1 \""},
        {"percent suffix", qv::stringWithFixed(32768, MyUnits::kPercent, true), "50 %"},
        {"digits 100,0", qv::stringWithFloatAndDigits(100, 0), "100"},
        {"digits 2.5,3", qv::stringWithFloatAndDigits(2.5f, 3), "2.5"},
        {"digits 3,2", qv::stringWithFloatAndDigits(3, 2), "3"},
        {"digits negative", qv::stringWithFloatAndDigits(2.25f, -4), "2"},
        {"float 100 pts in mm", qv::stringWithFloat(100, MyUnits::kMillimetres), "35.27778"},
        {"float 3", qv::stringWithFloat(3, MyUnits::kPoints), "3"},
        {"float 1.5", qv::stringWithFloat(1.5f, MyUnits::kPoints), "1.5"},
        {"point", qv::stringWithPoint({1.5f, -2}), "1.500000 -2.000000"},
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.label);
        EXPECT_EQ(w.got, w.expected);
    }
}

// A factor multiplies points to give the unit's value, so 72 points * 1/72 is 1 inch. Numbers
// outside the known range, here -3 and 7, fall back to 1.
TEST(Units, FactorsByUnit) {
    const struct {
        int unit;
        float factor;
    } rows[] = {{-3, 1},           {0, 1}, {1, 1},   {2, 1.0f / 72}, {3, 0.35277778f},
                {4, 0.035277776f}, {5, 1}, {6, 100}, {7, 1}};
    for (const auto& r : rows) {
        SCOPED_TRACE("unit " + std::to_string(r.unit));
        EXPECT_FLOAT_EQ(qv::scaleForUnit(unit(r.unit)), r.factor);
    }
}

// The arguments are changed in place, so each step starts from the values the previous one left.
TEST(Units, GroupsConvertEveryValueAndBack) {
    float a = 72, b = 144, c = 36, d = 0;
    qv::ptsToUnit(a, b, c, d, MyUnits::kInches);
    EXPECT_FLOAT_EQ(a, 1);
    EXPECT_FLOAT_EQ(b, 2);
    EXPECT_FLOAT_EQ(c, 0.5f);
    EXPECT_FLOAT_EQ(d, 0);
    qv::unitToPts(a, b, MyUnits::kInches);
    EXPECT_FLOAT_EQ(a, 72);
    EXPECT_FLOAT_EQ(b, 144);
    EXPECT_FLOAT_EQ(c, 0.5f); // not part of the pair
    float p = 0.25f;
    qv::ptsToUnit(p, MyUnits::kPercent);
    EXPECT_FLOAT_EQ(p, 25);
    qv::unitToPts(p, MyUnits::kPercent);
    EXPECT_FLOAT_EQ(p, 0.25f);
}

// Fractions are cut toward zero, not rounded: -2.9 becomes -2. Casting NaN or an out-of-range
// float to an integer is undefined in C++, so these rows pin the results: 0 for NaN and the
// nearest 32-bit limit for the rest, such as 1e9 * 65536.
TEST(Units, FixedConversionsTruncateAndSaturate) {
    constexpr auto kMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto kMin = std::numeric_limits<std::int32_t>::min();
    const struct {
        const char* label;
        std::int32_t got;
        std::int32_t expected;
    } rows[] = {
        {"-1.5 pts", qv::unitToFixed(-1.5f, MyUnits::kPoints), -98304},
        {"2.9 plain", qv::unitToFixed(2.9f, MyUnits::kNone), 2},
        {"-2.9 plain", qv::unitToFixed(-2.9f, MyUnits::kNone), -2},
        {"1 inch", qv::unitToFixed(1, MyUnits::kInches), 72 * 65536},
        {"huge pts", qv::unitToFixed(1e9f, MyUnits::kPoints), kMax},
        {"huge negative plain", qv::unitToFixed(-1e12f, MyUnits::kNone), kMin},
        {"nan", qv::unitToFixed(std::nanf(""), MyUnits::kPoints), 0},
        {"infinity", qv::unitToFixed(std::numeric_limits<float>::infinity(), MyUnits::kPoints),
         kMax},
        {"text 1,5", qv::fixedWithString(std::string("1,5"), MyUnits::kPoints), 98304},
        {"text huge", qv::fixedWithString(std::string("99999999"), MyUnits::kPoints), kMax},
        {"text nil", qv::fixedWithString(std::nullopt, MyUnits::kPoints), 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        EXPECT_EQ(r.got, r.expected);
    }
    EXPECT_FLOAT_EQ(qv::fixedToUnit(7, MyUnits::kNone), 7);
    // An unknown unit is handled like kNone, without dividing by 65536.
    EXPECT_FLOAT_EQ(qv::fixedToUnit(7, unit(-1)), 7);
    EXPECT_FLOAT_EQ(qv::fixedToUnit(72 * 65536, MyUnits::kInches), 1);
}

TEST(Units, NumberTable) {
    checkNumberTable();
}

TEST(Units, NumberTableUnderAGermanLocale) {
    // Copied into a string because a later setlocale call may overwrite the storage behind the
    // returned pointer.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale leaves the locale unchanged, so skipping here needs no restore.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "de_DE.UTF-8 is not installed (scripts/setup generates it)";
    }
    // The locale is in force: the C library itself now writes a decimal comma.
    char probe[16];
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    // A non-fatal check, so a mismatch still reaches the restore below.
    EXPECT_STREQ(probe, "1,5");
    checkNumberTable();
    std::setlocale(LC_ALL, before.c_str());
}

TEST(Units, BufferFormNeverWritesPastTheBuffer) {
    std::array<char, 8> small;
    small.fill('x');
    // The span offers 5 of the 8 bytes: four characters and the terminator fit, giving "-200", and
    // the 'x' at index 5 must survive.
    qv::stringWithFixed(-2000000000, MyUnits::kNone, std::span<char>(small.data(), 5), true);
    EXPECT_EQ(std::string(small.data()), "-200");
    EXPECT_EQ(small[5], 'x');
    std::array<char, 13> full{};
    qv::stringWithFixed(98304, MyUnits::kPoints, full, true);
    EXPECT_EQ(std::string(full.data()), "1.5 pts");
    qv::stringWithFixed(1, MyUnits::kPoints, std::span<char>(), true); // nothing to write to
}

// The result is one UTF-16 unit, not a whole character, and 0 stands for empty or absent text.
TEST(Units, LastCharAndLog) {
    EXPECT_EQ(qv::lastChar(std::string()), 0);
    EXPECT_EQ(qv::lastChar(std::nullopt), 0);
    EXPECT_EQ(qv::lastChar(std::string("mm")), u'm');
    EXPECT_EQ(qv::lastChar(std::string("a\xC3\xA9")), u'\u00E9');
    EXPECT_EQ(qv::lastChar(std::string("\xF0\x9F\x98\x80")), char16_t{0xDE00}); // low surrogate

    std::string logged;
    // The sink writes to a local by reference, so the previous sink must be back before this test
    // returns.
    auto previous = plat::setSystemLogSinkForTesting([&](std::string_view m) { logged = m; });
    qv::log(qv::MyPoint{2, 3.25f});
    plat::setSystemLogSinkForTesting(previous);
    EXPECT_EQ(logged, "\t2.000000 3.250000");
}

} // namespace
