/*
 * Converts lengths between points, the unit a field shows, 16.16 integers and typed or displayed
 * text. The conversions share scaleForUnit: points are multiplied by the factor on the way out and
 * divided by it on the way in. Typed text goes through floatWithString, which combines the numbers
 * leadingNumber finds, and fixedWithString then scales and saturates the result. Displayed fixed
 * values take the opposite path, through stringWithFloatAndDigits and then suffixFor. No state is
 * kept between calls.
 */
#include "foundation/units.h"

#include "foundation/textUtils.h"
#include "platform/core/format.h"
#include "platform/core/systemLog.h"
#include "platform/core/utf.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace qv {

namespace {

// Factors of units 2 to 6, single precision as the fields use them.
constexpr float kFactors[5] = {1.0f / 72.0f, 25.4f / 72.0f, 2.54f / 72.0f, 1.0f, 100.0f};
constexpr float kMillimetreFactor = kFactors[1];

// A float never needs more decimals than this to show every digit it has (the smallest
// subnormal has 149).
constexpr long kMaxDigits = 149;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The longest decimal number at the start of the text (after blanks), single precision; 0 when
// there is none. Only digits make a number: "inf" and "nan" are words, not values.
float leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) {
        ++i;
    }
    // The sign is taken off by hand because from_chars accepts no "+". A second sign, as in "+-5",
    // then fails the digit test below and gives 0.
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    const bool digitFirst = i < text.size() && isDigit(text[i]);
    // Lets ".5" through but not a lone ".". Together with digitFirst it also keeps "inf" and "nan"
    // from from_chars, which would accept them.
    const bool pointFirst = i + 1 < text.size() && text[i] == '.' && isDigit(text[i + 1]);
    if (!digitFirst && !pointFirst) {
        return 0.0f;
    }
    float value = 0;
    const auto [ptr, ec] = std::from_chars(text.data() + i, text.data() + text.size(), value,
                                           std::chars_format::general);
    // from_chars leaves value unchanged when the number is out of range, so both outcomes are set
    // here: "1e60" becomes infinity, "1e-60" becomes 0.
    if (ec == std::errc::result_out_of_range) {
        // Beyond a float: a negative exponent went below the smallest value, else above the
        // largest.
        const std::string_view number(text.data() + i,
                                      static_cast<std::size_t>(ptr - (text.data() + i)));
        const std::size_t e = number.find_first_of("eE");
        const bool tiny =
            e != std::string_view::npos && e + 1 < number.size() && number[e + 1] == '-';
        value = tiny ? 0.0f : std::numeric_limits<float>::infinity();
    } else if (ec != std::errc()) {
        return 0.0f;
    }
    return negative ? -value : value;
}

const char* suffixFor(MyUnits unit) {
    switch (unit) {
    case MyUnits::kPoints:
        return " pts";
    case MyUnits::kInches:
        return " \"";
    case MyUnits::kMillimetres:
        return " mm";
    case MyUnits::kCentimetres:
        return " cm";
    case MyUnits::kPercent:
        return " %";
    default:
        return "";
    }
}

// Negative units count as plain integers too, while units above 6 remain 16.16 with a factor of 1.
bool isPlainInteger(MyUnits unit) {
    return static_cast<std::int64_t>(unit) <= 0;
}

} // namespace

namespace detail {

std::int32_t saturatingInt32(double value) {
    // NaN fails both comparisons below and would reach the cast, so it is settled first. Casting a
    // double outside the 32-bit range is undefined, hence the bounds are handled before it as
    // well; -2.7 becomes -2.
    if (std::isnan(value)) {
        return 0;
    }
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    if (value >= kMax) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value <= kMin) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

} // namespace detail

float scaleForUnit(MyUnits unit) {
    const auto u = static_cast<std::int64_t>(unit);
    if (u < 2 || u > 6) {
        return 1.0f;
    }
    // The table starts at unit 2, and the check above keeps the index within 0 to 4.
    return kFactors[u - 2];
}

void ptsToUnit(float& value, MyUnits unit) {
    value *= scaleForUnit(unit);
}

void ptsToUnit(float& a, float& b, MyUnits unit) {
    ptsToUnit(a, unit);
    ptsToUnit(b, unit);
}

void ptsToUnit(float& a, float& b, float& c, float& d, MyUnits unit) {
    ptsToUnit(a, b, unit);
    ptsToUnit(c, d, unit);
}

void unitToPts(float& value, MyUnits unit) {
    // No factor is zero, so this never divides by zero. One inch gives 1 / (1/72) = 72 points.
    value /= scaleForUnit(unit);
}

void unitToPts(float& a, float& b, MyUnits unit) {
    unitToPts(a, unit);
    unitToPts(b, unit);
}

void unitToPts(float& a, float& b, float& c, float& d, MyUnits unit) {
    unitToPts(a, b, unit);
    unitToPts(c, d, unit);
}

float fixedToUnit(std::int32_t value, MyUnits unit) {
    if (isPlainInteger(unit)) {
        return static_cast<float>(value);
    }
    // For example, 4718592 is 72 points in 16.16, which in inches is 72 x 1/72 = 1.
    return static_cast<float>(value) / 65536.0f * scaleForUnit(unit);
}

std::int32_t unitToFixed(float value, MyUnits unit) {
    if (isPlainInteger(unit)) {
        return detail::saturatingInt32(value);
    }
    const float points = value / scaleForUnit(unit);
    // Widening to double before multiplying avoids another single-precision rounding, and lets
    // saturatingInt32 see a product too large for 32 bits.
    return detail::saturatingInt32(static_cast<double>(points) * 65536.0);
}

std::string stringWithFloat(float value, MyUnits unit) {
    const float shown = value * scaleForUnit(unit);
    char buffer[64];
    // Called without a format, to_chars writes the shortest text that reads back as the same
    // float. 64 characters are ample for that, so "0" is only a fallback.
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, shown);
    return ec == std::errc() ? std::string(buffer, ptr) : std::string("0");
}

std::string stringWithFloatAndDigits(float value, long digits) {
    const long d = std::clamp(digits, 0L, kMaxDigits);
    // Builds the format first: "%%" leaves a single "%", so 2 digits give "%.2f".
    const std::string format = plat::formatString("%%.%ldf", d);
    std::string text = plat::formatString(format, static_cast<double>(value));
    // Without a decimal point the trailing zeros are part of the number: 100 shown with 0 digits
    // must not shrink to "1". With one, "2.50" becomes "2.5" and "3.00" becomes "3".
    if (text.find('.') == std::string::npos) {
        return text;
    }
    while (!text.empty() && text.back() == '0') {
        text.pop_back();
    }
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    return text;
}

// For example, 98304 in points with a suffix is 98304 / 65536 = 1.5, formatted as "1.50", trimmed
// to "1.5" and returned as "1.5 pts".
std::string stringWithFixed(std::int32_t value, MyUnits unit, bool withSuffix) {
    const float number = isPlainInteger(unit)
                             ? static_cast<float>(value)
                             : static_cast<float>(value) / 65536.0f * scaleForUnit(unit);
    std::string text = stringWithFloatAndDigits(number, 2);
    if (withSuffix) {
        text += suffixFor(unit);
    }
    return text;
}

void stringWithFixed(std::int32_t value, MyUnits unit, std::span<char> buffer, bool withSuffix) {
    if (buffer.empty()) {
        return;
    }
    const std::string text = stringWithFixed(value, unit, withSuffix);
    // One byte is held back for the terminator, so "12.5 mm" in a buffer of 5 becomes "12.5". The
    // empty-buffer check above keeps size() - 1 from wrapping.
    const std::size_t n = std::min(text.size(), buffer.size() - 1);
    std::copy_n(text.begin(), n, buffer.begin());
    buffer[n] = '\0';
}

float floatWithString(const std::optional<std::string>& text, MyUnits unit) {
    std::string s = text.value_or("");
    // Done before any parsing, because leadingNumber knows only "." as the decimal point.
    std::replace(s.begin(), s.end(), ',', '.');
    float value = leadingNumber(s);
    // Exactly one "+" is looked for first, so "5+-2" is 5 + -2 = 3. A lone leading sign also
    // splits in two: "-5" gives "" and "5", hence 0 - 5. With more signs, as in "1-2-3", there are
    // three parts and the leading number, 1, stands.
    if (const auto plus = componentsSeparatedByCharacter(s, '+'); plus.size() == 2) {
        value = leadingNumber(plus[0]) + leadingNumber(plus[1]);
    } else if (const auto minus = componentsSeparatedByCharacter(s, '-'); minus.size() == 2) {
        value = leadingNumber(minus[0]) - leadingNumber(minus[1]);
    }
    float divisor = scaleForUnit(unit);
    // One divisor covers the whole text and "mm" is tested before "pt", so "10+5 mm" is 15 mm,
    // about 42.5 points, whatever unit the field has.
    if (s.find("mm") != std::string::npos) {
        divisor = kMillimetreFactor;
    } else if (s.find("pt") != std::string::npos) {
        divisor = 1.0f;
    }
    return value / divisor;
}

std::int32_t fixedWithString(const std::optional<std::string>& text, MyUnits unit) {
    // The product may overflow to infinity; saturatingInt32 turns that into the nearest 32-bit
    // bound.
    const float scaled = floatWithString(text, unit) * 65536.0f;
    return detail::saturatingInt32(scaled);
}

char16_t lastChar(const std::optional<std::string>& text) {
    if (!text || text->empty()) {
        return 0;
    }
    // Converting first makes the result a UTF-16 unit, not the last UTF-8 byte; a character
    // outside the basic plane yields its low surrogate.
    const std::u16string units = plat::toUtf16(*text);
    return units.empty() ? char16_t{0} : units.back();
}

std::string stringWithPoint(const MyPoint& point) {
    return plat::formatString("%f %f", static_cast<double>(point.x), static_cast<double>(point.y));
}

void log(const MyPoint& point) {
    plat::systemLog(plat::formatString("\t%@", stringWithPoint(point)));
}

} // namespace qv
