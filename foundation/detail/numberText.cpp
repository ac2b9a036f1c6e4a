/*
 * Reads integers and floats leniently from text and turns scalar values into text. The readers
 * report no errors: text without a number gives 0, and reading stops at the first character that
 * does not fit.
 */
#include "foundation/detail/numberText.h"

#include "platform/core/format.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qv::detail {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

std::int64_t readDecimalInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i])) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    std::int64_t value = 0;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // Accumulate towards the sign so the minimum is reachable.
        if (negative) {
            // The test runs before the multiplication, so value never overflows. At
            // -922337203685477580 a digit 8 passes and lands exactly on the minimum, while a digit
            // 9 makes the bound -922337203685477579 and saturates.
            if (value < (kMin + digit) / 10) {
                return kMin;
            }
            value = value * 10 - digit;
        } else {
            if (value > (kMax - digit) / 10) {
                return kMax;
            }
            value = value * 10 + digit;
        }
    }
    return value;
}

float readLenientFloat(std::string_view text) {
    std::string s(text);
    // Each comma becomes a point, so "1,5" reads as 1.5, but "1,234.5" becomes "1.234.5" and reads
    // as 1.234.
    for (char& c : s) {
        if (c == ',') {
            c = '.';
        }
    }
    std::size_t i = 0;
    while (i < s.size() && isBlank(s[i])) {
        ++i;
    }
    if (i < s.size() && s[i] == '+') {
        ++i; // from_chars takes no plus sign
    }
    float value = 0;
    const auto [ptr, ec] = std::from_chars(s.data() + i, s.data() + s.size(), value);
    if (ec == std::errc::result_out_of_range) {
        return (i < s.size() && s[i] == '-') ? -std::numeric_limits<float>::infinity()
                                             : std::numeric_limits<float>::infinity();
    }
    return ec == std::errc() ? value : 0.0f;
}

std::optional<std::string> valueText(const plat::Value& value) {
    if (const std::string* s = value.asString()) {
        return *s;
    }
    if (auto i = value.asInteger()) {
        return std::to_string(*i);
    }
    // The type is tested first because a real has its own shortest form; nil, data, dates and
    // containers fall through to nullopt.
    if (value.isReal()) {
        return plat::shortestDecimal(*value.asReal());
    }
    if (auto b = value.asBool()) {
        return *b ? "1" : "0";
    }
    return std::nullopt;
}

} // namespace qv::detail
