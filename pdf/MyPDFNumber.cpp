/*
 * Holds a PDF number as an integer, float or double and converts it to other numeric types and to
 * file text. Readers take a copy through number() under the lock and convert it afterwards. Text
 * goes from pdfString through textForValue to positionalText, which lays out the digits of a real
 * without an exponent, since PDF has no exponent notation.
 */
#include "pdf/MyPDFNumber.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qv {

namespace {

// A real with the given number of significant digits, positional, no trailing zeros.
std::string positionalText(double value, int significantDigits) {
    if (!std::isfinite(value)) {
        // A file has no spelling for these; 0 keeps the file valid.
        return "0";
    }
    char buffer[64];
    // The precision counts the digits after the point, and one stands before it, hence the minus
    // 1. With 7 digits, 12.5 becomes "1.250000e+01", so digits is "1250000" and the exponent 1.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::scientific, significantDigits - 1);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    std::string sign;
    if (!text.empty() && text.front() == '-') {
        sign = "-";
        text.remove_prefix(1);
    }
    const std::size_t ePos = text.find('e');
    std::string digits;
    for (char c : text.substr(0, ePos)) {
        if (c != '.') {
            digits.push_back(c);
        }
    }
    int exponent = 0;
    const std::string_view expText = text.substr(ePos + 1);
    // from_chars accepts a minus sign but not a plus, so the plus is stepped over.
    const char* expBegin = expText.data() + (expText.front() == '+' ? 1 : 0);
    std::from_chars(expBegin, expText.data() + expText.size(), exponent);

    std::string integerPart;
    std::string fraction;
    if (exponent >= 0) {
        // An exponent of 1 means two integer digits: "1250000" splits into "12" and "50000", and
        // trimming the zeros leaves "12.5". When the integer part needs more digits than there
        // are, zeros fill it up.
        const auto intDigits = static_cast<std::size_t>(exponent) + 1;
        if (intDigits >= digits.size()) {
            integerPart = digits + std::string(intDigits - digits.size(), '0');
        } else {
            integerPart = digits.substr(0, intDigits);
            fraction = digits.substr(intDigits);
        }
    } else {
        integerPart = "0";
        // For 0.05 the exponent is -2, so one zero goes before the digits "5000000", giving "0.05"
        // after trimming.
        fraction = std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    while (!fraction.empty() && fraction.back() == '0') {
        fraction.pop_back();
    }
    return sign + integerPart + (fraction.empty() ? "" : "." + fraction);
}

} // namespace

std::shared_ptr<MyPDFNumber> MyPDFNumber::number(std::optional<Value> value) {
    return std::make_shared<MyPDFNumber>(Token{}, value);
}

std::optional<MyPDFNumber::Value> MyPDFNumber::number() const {
    std::lock_guard guard(lock_);
    return number_;
}

void MyPDFNumber::setNumber(std::optional<Value> value) {
    std::lock_guard guard(lock_);
    number_ = value;
}

double MyPDFNumber::floatValue() const {
    const auto value = number();
    if (!value) {
        return 0;
    }
    // The detour through float gives every kind single precision, integers included: 16777217
    // reads as 16777216.
    return std::visit([](auto v) { return static_cast<double>(static_cast<float>(v)); }, *value);
}

void MyPDFNumber::setFloatValue(double value) {
    setNumber(Value{value});
}

std::int64_t MyPDFNumber::integerValue() const {
    const auto value = number();
    if (!value) {
        return 0;
    }
    // Integers are returned directly because a double cannot hold all of them beyond 2^53.
    if (const auto* integer = std::get_if<std::int64_t>(&*value)) {
        return *integer;
    }
    const double real = std::visit([](auto v) { return static_cast<double>(v); }, *value);
    if (std::isnan(real)) {
        return 0;
    }
    // 2^63 is the first double past the range; casting it or more is undefined.
    constexpr double kLimit = 9223372036854775808.0;
    if (real >= kLimit) {
        return std::numeric_limits<std::int64_t>::max();
    }
    // -2^63 is itself a valid result and a double holds it exactly, so only smaller values are
    // clamped.
    if (real < -kLimit) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(real);
}

std::string MyPDFNumber::textForValue(const Value& value) {
    std::string text;
    if (const auto* integer = std::get_if<std::int64_t>(&value)) {
        return std::to_string(*integer);
    }
    if (const auto* single = std::get_if<float>(&value)) {
        // Seven digits hide the noise of widening: the float 0.1 is about 0.10000000149 as a
        // double, but prints as "0.1".
        text = positionalText(static_cast<double>(*single), 7);
    } else {
        text = positionalText(std::get<double>(value), 16);
    }
    const std::size_t point = text.find('.');
    // The decimals are cut, not rounded, and zeros exposed by the cut stay: 1.23456 gives "1.234"
    // and 2.0004 gives "2.000".
    if (point != std::string::npos && text.size() - point - 1 > 3) {
        text.resize(point + 4);
    }
    return text;
}

std::string MyPDFNumber::pdfString() const {
    const auto value = number();
    return value ? textForValue(*value) : "null";
}

} // namespace qv
