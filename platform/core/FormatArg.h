#pragma once

#include "platform/core/Value.h"

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace plat {

// The platform's description of a value, as "%@" and the log show it: texts as they are, numbers
// in decimal, arrays as "(\n    a,\n    b\n)", dictionaries as "{\n    key = value;\n}", data as
// "{length = n, bytes = 0x...}"; texts and keys inside collections quoted unless plain.
std::string describeValue(const Value& value);

// One argument of a printf-style format: nil, a signed or unsigned integer, a real, a text or a
// Value. Built implicitly from what callers have at hand, so a format call reads like printf;
// the formatter then checks each argument against its conversion instead of trusting it.
class FormatArg {
public:
    enum class Kind { kNil, kSigned, kUnsigned, kReal, kText, kValue };

    FormatArg() = default;
    FormatArg(std::nullptr_t) {}
    FormatArg(bool b) : v_(std::int64_t{b ? 1 : 0}) {}
    template <std::signed_integral T>
    FormatArg(T i) : v_(static_cast<std::int64_t>(i)) {}
    template <std::unsigned_integral T>
    requires(!std::same_as<T, bool>) FormatArg(T u) : v_(static_cast<std::uint64_t>(u)) {}
    FormatArg(double d) : v_(d) {}
    FormatArg(float f) : v_(static_cast<double>(f)) {}
    FormatArg(const char* s) {
        if (s != nullptr) {
            v_ = std::string(s);
        }
    }
    FormatArg(std::string s) : v_(std::move(s)) {}
    FormatArg(std::string_view s) : v_(std::string(s)) {}
    FormatArg(const std::optional<std::string>& s) {
        if (s) {
            v_ = *s;
        }
    }
    FormatArg(Value v) : v_(std::move(v)) {}

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    // The argument as an integer for integer conversions; nullopt when it is none.
    std::optional<std::int64_t> integer() const;
    // As a real for floating conversions (integers widen); nullopt when it is none.
    std::optional<double> real() const;
    // As text for %s: only texts (and string Values) qualify.
    const std::string* text() const;
    // As %@ shows it: texts unchanged, numbers in decimal, nil as "(null)".
    std::string description() const;

private:
    std::variant<std::monostate, std::int64_t, std::uint64_t, double, std::string, Value> v_;
};

} // namespace plat
