/*
 * Checks how cell values become text under spreadsheet format codes. A formatter is made from a
 * locale and a date system, then turns numbers, dates and text into strings, either by an explicit
 * code, by a built-in code number or as General. Dates are day counts whose fraction is the time
 * of day, so the same number can read as an amount or a date depending on its code.
 */
#include "platform/script/CellFormatter.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The flag selects the day count that starts in 1904 instead of 1900.
plat::CellFormatter english(bool date1904 = false) {
    return plat::CellFormatter(plat::FormatLocale::forLocales("C", "C"), date1904);
}

plat::CellFormatter german() {
    return plat::CellFormatter(plat::FormatLocale::forLocales("de_DE.UTF-8", "de_DE.UTF-8"), false);
}

struct NumberCase {
    const char* label;
    double value;
    const char* code;
    const char* english;
};

TEST(CellFormatter, NumbersUnderCodes) {
    // 2.675 is stored slightly below that value; rounding to 15 digits first restores it, hence
    // 2.68. A trailing comma divides by 1000, so 1234567 becomes 1234.567 and shows 1,235.
    // Engineering exponents go in steps of 3: 12345.678 is 12.3E+3. Day 60 is a 29 February 1900
    // that never existed but is counted. In 0.99999999 the seconds round up to a full day, and the
    // clock wraps to 0:00:00. After hours, "mm" means minutes, not the month.
    const NumberCase cases[] = {
        {"grouped two places", 1234.5, "#,##0.00", "1,234.50"},
        {"half away from zero after 15 digits", 2.675, "0.00", "2.68"},
        {"negative section in parentheses", -1234.5, "#,##0.00;(#,##0.00)", "(1,234.50)"},
        {"scientific", 12345.678, "0.00E+00", "1.23E+04"},
        {"scientific of a small number", 0.00012, "0.0E+00", "1.2E-04"},
        {"engineering", 12345.678, "##0.0E+0", "12.3E+3"},
        {"zero padded", 1234, "00000", "01234"},
        {"percent", 0.125, "0.0%", "12.5%"},
        {"thousands scaled", 1234567, "#,##0,", "1,235"},
        {"literal text and currency block", 5, "[$€-407] 0.00\" net\"", "€ 5.00 net"},
        {"colour block shows nothing", -3, "[Red]0;[Blue]-0", "-3"},
        {"zero section", 0, "0;-0;\"nil\"", "nil"},
        {"condition", 150, "[>100]\"big\";[<=100]0", "big"},
        {"condition not met takes the next section", 50, "[>100]\"big\";0", "50"},
        {"optional digits drop", 3.1, "#.##", "3.1"},
        {"space digits", 3.1, "0.0?", "3.1 "},
        {"padding underscore", 7, "0_)", "7 "},
        {"fractions show as General", 0.5, "# ?/?", "0.5"},
        {"date", 44197, "yyyy-mm-dd", "2021-01-01"},
        {"1900-02-29", 60, "yyyy-mm-dd", "1900-02-29"},
        {"day before the leap day", 59, "yyyy-mm-dd", "1900-02-28"},
        {"day after it", 61, "yyyy-mm-dd", "1900-03-01"},
        {"12-hour clock", 44197.75, "h:mm AM/PM", "6:00 PM"},
        {"elapsed hours", 1.5, "[h]:mm:ss", "36:00:00"},
        {"elapsed minutes", 0.5, "[mm]:ss", "720:00"},
        {"seconds round", 0.99999999, "h:mm:ss", "0:00:00"},
        {"fractional seconds", 1.5 / 86400, "mm:ss.0", "00:01.5"},
        {"month and day names", 44197, "dddd, mmmm d, yyyy", "Friday, January 1, 2021"},
        {"short names", 44197, "ddd d mmm yy", "Fri 1 Jan 21"},
        {"minutes after hours", 0.5 + 5.0 / 1440, "hh:mm", "12:05"},
        {"month letter", 44197, "mmmmm", "J"},
    };
    const auto format = english();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(format.number(c.value, c.code), c.english);
    }
}

TEST(CellFormatter, General) {
    // In binary 0.1 + 0.2 is slightly above 0.3; at 15 significant digits the excess disappears.
    // The pairs around 1e-9 and the 15-digit integer pin where plain notation is still used.
    const struct {
        const char* label;
        double value;
        const char* text;
    } cases[] = {
        {"sum of tenths", 0.1 + 0.2, "0.3"},
        {"integer", 1234, "1234"},
        {"negative", -2.5, "-2.5"},
        {"15 significant digits", 1.0 / 3, "0.333333333333333"},
        {"smallest plain", 1e-9, "0.000000001"},
        {"below it", 1e-10, "1E-10"},
        {"largest plain", 999999999999999, "999999999999999"},
        {"large", 1e20, "1E+20"},
        {"large with digits", 1.5e20, "1.5E+20"},
        {"zero", 0, "0"},
    };
    const auto format = english();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(format.general(c.value), c.text);
    }
}

TEST(CellFormatter, BuiltInFormatsFollowTheLocale) {
    const auto en = english();
    const auto de = german();
    // The code number is the same for both locales, and the locale decides order, separators and
    // padding. A code is dereferenced only where one exists; the last three checks cover numbers
    // that give none.
    EXPECT_EQ(en.number(44197, *en.builtInCode(14)), "1/1/2021");
    EXPECT_EQ(de.number(44197, *de.builtInCode(14)), "01.01.2021");
    EXPECT_EQ(en.number(1234.5, *en.builtInCode(4)), "1,234.50");
    EXPECT_EQ(de.number(1234.5, *de.builtInCode(4)), "1.234,50");
    EXPECT_EQ(de.general(2.5), "2,5");
    EXPECT_EQ(en.number(44197.75, *en.builtInCode(22)), "1/1/2021 18:00");
    EXPECT_EQ(en.number(-1234, *en.builtInCode(37)), "(1,234)");
    EXPECT_EQ(en.number(0.25, *en.builtInCode(9)), "25%");
    EXPECT_FALSE(en.builtInCode(0));
    EXPECT_FALSE(en.builtInCode(12)); // a fraction: General
    EXPECT_FALSE(en.builtInCode(7));  // not known here
}

TEST(CellFormatter, DateSystems) {
    EXPECT_EQ(english(true).number(0, "yyyy-mm-dd"), "1904-01-01");
    // Day 0 is 1 January 1904, so day 1 is 2 January, a Saturday.
    EXPECT_EQ(english(true).number(1, "dddd"), "Saturday");
    // The real 1 January 1900 was a Monday. Counting the extra 29 February shifts the weekdays
    // before it by one, so that those from March 1900 on come out right.
    EXPECT_EQ(english(false).number(1, "dddd yyyy-mm-dd"), "Sunday 1900-01-01");
}

TEST(CellFormatter, TextSection) {
    const auto format = english();
    // The fourth section is the one for text, with @ standing for the value. A lone section
    // containing @ serves as well, and a code with no text section leaves the text unchanged.
    EXPECT_EQ(format.text("Ann", "0;-0;0;\"Name: \"@"), "Name: Ann");
    EXPECT_EQ(format.text("Ann", "\"<\"@\">\""), "<Ann>");
    EXPECT_EQ(format.text("Ann", "0.00"), "Ann");
}

} // namespace
