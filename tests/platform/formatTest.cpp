/*
 * Pins down the text produced by the platform's printf-like formatter. Most of the checks are rows
 * of one table run through formatWithArgs, which takes its arguments as a ready list; the variadic
 * formatString and shortestDecimal have short tests of their own. The only outside state touched
 * is the process locale, which the variadic test changes and then puts back.
 */
#include "platform/core/format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace {

using plat::FormatArg;
using plat::Value;

// One row of the table: the label names it in a failure message, and args may be shorter than the
// format asks for or hold another type than the conversion expects.
struct Case {
    const char* label;
    const char* format;
    std::vector<FormatArg> args;
    std::string expected;
};

TEST(Format, PrintfGrammarWithObjectsAndPositions) {
    // Absent or mismatched arguments give "(null)" for text and zero for numbers. Integers are
    // handled in 64 bits, so -1 as unsigned is 2^64 - 1. A precision switches zero padding off:
    // "%05.2d" of 7 becomes "07" first and is then filled with spaces to "   07". String precision
    // and width count letters, so "%.2s" keeps two umlauts, which is four bytes. The oversized
    // width ends at 200 characters, 199 spaces and the digit.
    const Case cases[] = {
        {"object and int", "%@_%d-%d.%@", {"Vorlage", 1, 25, "qvdoc"}, "Vorlage_1-25.qvdoc"},
        {"missing object", "a %@ b", {}, "a (null) b"},
        {"missing string", "%s|%s", {"x"}, "x|(null)"},
        {"missing number", "%d %ld %f", {}, "0 0 0.000000"},
        {"mismatched number", "%d", {"12"}, "0"},
        {"mismatched string", "%s", {12}, "(null)"},
        {"nil text", "%@", {nullptr}, "(null)"},
        {"positional", "%2$@ %1$@ %2$@", {"a", "b"}, "b a b"},
        {"positional int", "%2$d/%1$s", {"x", 7}, "7/x"},
        {"width and flags",
         "[%5d][%-5d][%05d][%+d][% d]",
         {42, 42, -42, 3, 3},
         "[   42][42   ][-0042][+3][ 3]"},
        {"precision int", "%.3d|%.0d", {7, 0}, "007|"},
        {"precision turns off zero padding",
         "[%05.2d][%06.3d][%05.0d][%#08.3x]",
         {7, -7, 0, 255},
         "[   07][  -007][     ][   0x0ff]"},
        {"hex and octal", "%x %X %#x %o %#o", {255, 255, 255, 8, 8}, "ff FF 0xff 10 010"},
        {"unsigned of negative", "%u", {-1}, "18446744073709551615"},
        {"int64 extremes",
         "%lld %lld",
         {INT64_MIN, INT64_MAX},
         "-9223372036854775808 9223372036854775807"},
        {"floats",
         "%.2f %e %g %g",
         {3.14159, 1234.5, 0.0001, 100000.0},
         "3.14 1.234500e+03 0.0001 100000"},
        {"float width", "%08.3f|%-8.1f|", {-3.14159, 2.0}, "-003.142|2.0     |"},
        {"int to float widens", "%.1f", {3}, "3.0"},
        {"non-finite", "%f %5.1F", {NAN, -INFINITY}, "nan  -INF"},
        {"hex float", "%a", {1.0}, "0x1p+0"},
        {"star width", "[%*d][%-*d]", {4, 1, 3, 2}, "[   1][2  ]"},
        {"string precision counts letters",
         "%.2s|%3s",
         {"\xC3\xA4\xC3\xB6\xC3\xBC", "\xC3\xA4"},
         "\xC3\xA4\xC3\xB6|  \xC3\xA4"},
        {"char", "%c%C", {65, 0xE4}, "A\xC3\xA4"},
        {"percent", "100%% %d", {5}, "100% 5"},
        {"%n writes nothing", "a%nb", {1}, "ab"},
        {"unknown conversion stays", "%y %d", {1}, "%y 1"},
        {"trailing percent", "50%", {}, "50%"},
        {"number as object", "%@ %@ %@", {3, 2.5, 1.0}, "3 2.5 1"},
        {"value objects",
         "%@ %@",
         {Value(true), Value::array({Value(1), Value("a")})},
         "1 (\n    1,\n    a\n)"},
        {"value integer for %d", "%d", {Value(9)}, "9"},
        {"nested texts and keys quoted unless plain",
         "%@",
         {Value::dictionary({{"two words", Value::array({Value("a b"), Value("q\"\\"), Value(""),
                                                         Value("file_1.txt")})}})},
         "{\n    \"two words\" = (\n        \"a b\",\n        \"q\\\"\\\\\",\n        \"\",\n"
         "        file_1.txt\n    );\n}"},
        {"top-level text bare", "%@", {Value("a b")}, "a b"},
        {"data, real and date values",
         "%@ %@ %@",
         {Value(Value::Data{0x00, 0xAB}), Value(0.1), Value(Value::Date{1.5})},
         "{length = 2, bytes = 0x00ab} 0.1 1.5"},
        {"huge width is clamped", "%99999999d", {1}, std::string(199, ' ') + "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(plat::formatWithArgs(c.format, c.args), c.expected);
    }
}

TEST(Format, VariadicFormIgnoresTheLocale) {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied into a string because a later setlocale call may overwrite the storage that the
    // returned pointer refers to.
    const std::string saved = old != nullptr ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8"); // may be missing; the result must not change
    EXPECT_EQ(plat::formatString("%.1f %@", 1.5, 2.25), "1.5 2.25");
    // The locale belongs to the whole process, so it is restored before other tests run.
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(plat::formatString("plain"), "plain");
}

// Uses the fewest digits that still name the value: 0.1 stays "0.1" without binary rounding
// digits, and 1.0 loses its fraction.
TEST(Format, ShortestDecimal) {
    EXPECT_EQ(plat::shortestDecimal(2.5), "2.5");
    EXPECT_EQ(plat::shortestDecimal(1.0), "1");
    EXPECT_EQ(plat::shortestDecimal(0.1), "0.1");
    EXPECT_EQ(plat::shortestDecimal(-0.5), "-0.5");
}

} // namespace
