#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// A small argument-checked printf-style formatter with "%@", used by the log and the
// pasteboard text until the string tables' format engine takes over. A missing or mismatched
// argument gives "(null)" for text conversions and 0 for numeric ones, never undefined
// behaviour.
namespace qv::detail {

class FormatArg {
public:
    using Holder = std::variant<std::monostate, std::int64_t, std::uint64_t, double, std::string>;

    FormatArg() = default; // nil
    FormatArg(std::nullptr_t) {}
    template <std::signed_integral T>
    FormatArg(T v) : v_(static_cast<std::int64_t>(v)) {}
    template <std::unsigned_integral T>
    FormatArg(T v) : v_(static_cast<std::uint64_t>(v)) {}
    FormatArg(double v) : v_(v) {}
    FormatArg(float v) : v_(static_cast<double>(v)) {}
    FormatArg(const char* s) {
        if (s != nullptr) {
            v_ = std::string(s);
        }
    }
    FormatArg(std::string_view s) : v_(std::string(s)) {}
    FormatArg(const std::string& s) : v_(s) {}
    FormatArg(const std::optional<std::string>& s) {
        if (s) {
            v_ = *s;
        }
    }

    const Holder& holder() const { return v_; }

private:
    Holder v_;
};

std::string formatWithArgs(std::string_view format, std::span<const FormatArg> args);

template <class... Args>
std::string plainFormat(std::string_view format, const Args&... args) {
    const std::array<FormatArg, sizeof...(Args)> list{FormatArg(args)...};
    return formatWithArgs(format, list);
}

} // namespace qv::detail
