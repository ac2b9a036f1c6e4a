#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// Units of numeric dialog fields and the number text they show and read. Lengths are held in
// points; a field shows them in its unit. A second representation is the 16.16 fixed-point
// integer (value x 65536). All text here ignores the locale. Arithmetic is single precision
// except where a function says otherwise.
namespace qv {

// The unit of a numeric field. Values outside the table are possible (they come from records);
// every function treats them as the table says for "any other value".
enum class MyUnits : std::int64_t {
    kNone = 0,        // for fixed values: a plain integer, not 16.16
    kPoints = 1,      // " pts"
    kInches = 2,      // " \""
    kMillimetres = 3, // " mm"
    kCentimetres = 4, // " cm"
    kFactorOne = 5,   // a unit with factor 1, no suffix
    kPercent = 6,     // the value is a fraction of 1, shown x 100, " %"
};

struct MyPoint {
    float x = 0;
    float y = 0;
};

// Points x factor = the value in the unit; units outside 2..6 have the factor 1.
float scaleForUnit(MyUnits unit);

// Each value x the unit's factor, in place.
void ptsToUnit(float& value, MyUnits unit);
void ptsToUnit(float& a, float& b, MyUnits unit);
void ptsToUnit(float& a, float& b, float& c, float& d, MyUnits unit);
// Each value / the unit's factor, in place.
void unitToPts(float& value, MyUnits unit);
void unitToPts(float& a, float& b, MyUnits unit);
void unitToPts(float& a, float& b, float& c, float& d, MyUnits unit);

// Unit 0 or less: the integer as a float; else value / 65536 x factor.
float fixedToUnit(std::int32_t value, MyUnits unit);
// Unit 0 or less: the value truncated; else (value / factor) x 65536 in double precision,
// truncated. Results beyond the 32-bit range saturate; NaN gives 0.
std::int32_t unitToFixed(float value, MyUnits unit);

// The value in points shown in the unit, as the shortest text that reads back as the same
// single-precision number ("3" for 3.0, "35.27778" for 100 points in millimetres).
std::string stringWithFloat(float value, MyUnits unit);
// "%.<digits>f" of the value, then trailing zeros and a trailing "." removed when the text has a
// decimal point. Digits below 0 count as 0; more than a float can show count as that many.
std::string stringWithFloatAndDigits(float value, long digits);
// The 16.16 value (a plain integer for unit 0 or less) in the unit with two decimals at most,
// and with the unit's suffix when asked (units 1, 2, 3, 4 and 6).
std::string stringWithFixed(std::int32_t value, MyUnits unit, bool withSuffix);
// The same text copied with its terminating zero into the buffer, cut to fit it (the text is
// ASCII); an empty buffer is left alone.
void stringWithFixed(std::int32_t value, MyUnits unit, std::span<char> buffer, bool withSuffix);

// A typed value in points: "," reads as ".", one "+" or one "-" between two numbers is added or
// subtracted (so "1e-3" is 1 - 3), "mm" or "pt" in the text overrides the unit. Words such as
// "inf" or "nan" are no number (0). Nil reads as 0.
float floatWithString(const std::optional<std::string>& text, MyUnits unit);
// floatWithString x 65536 (single precision) truncated; saturates at the 32-bit bounds, NaN 0.
std::int32_t fixedWithString(const std::optional<std::string>& text, MyUnits unit);

// The last UTF-16 unit of the text; 0 for an empty or nil text.
char16_t lastChar(const std::optional<std::string>& text);

// "%f %f" of x and y.
std::string stringWithPoint(const MyPoint& point);
// "\t" and stringWithPoint to the system log.
void log(const MyPoint& point);

namespace detail {
// The double truncated toward zero into 32 bits, saturating; NaN gives 0.
std::int32_t saturatingInt32(double value);
} // namespace detail

} // namespace qv
