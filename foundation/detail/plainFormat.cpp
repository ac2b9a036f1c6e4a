/*
 * Expands a printf-style format with "%@" against a list of typed arguments. The format is scanned
 * once; flags, width, precision and length letters are parsed by hand, and numeric conversions go
 * to snprintf through a directive rebuilt from those parts. Arguments are used up from left to
 * right, and textOf, signedOf and realOf convert whatever is held to what the conversion needs.
 * They accept a null pointer, which is how an exhausted argument list reaches them.
 */
#include "foundation/detail/plainFormat.h"

#include <cstdio>

namespace qv::detail {

namespace {

constexpr std::string_view kNull = "(null)";

std::string textOf(const FormatArg* arg) {
    if (arg == nullptr) {
        return std::string(kNull);
    }
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                return std::string(kNull);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return v;
            } else if constexpr (std::is_same_v<T, double>) {
                // "%g" keeps six significant digits, so 1234567.0 under "%@" gives "1.23457e+06".
                char buffer[64];
                const int n = std::snprintf(buffer, sizeof buffer, "%g", v);
                return std::string(buffer, static_cast<std::size_t>(n > 0 ? n : 0));
            } else {
                return std::to_string(v);
            }
        },
        arg->holder());
}

std::int64_t signedOf(const FormatArg* arg) {
    if (arg == nullptr) {
        return 0;
    }
    const auto& h = arg->holder();
    if (const auto* i = std::get_if<std::int64_t>(&h)) {
        return *i;
    }
    if (const auto* u = std::get_if<std::uint64_t>(&h)) {
        // The bit pattern is kept: 18446744073709551615 becomes -1 here, and the cast back to
        // unsigned in the 'u', 'x', 'X' and 'o' cases restores it.
        return static_cast<std::int64_t>(*u);
    }
    if (const auto* d = std::get_if<double>(&h)) {
        return static_cast<std::int64_t>(*d);
    }
    return 0;
}

double realOf(const FormatArg* arg) {
    if (arg == nullptr) {
        return 0;
    }
    const auto& h = arg->holder();
    if (const auto* d = std::get_if<double>(&h)) {
        return *d;
    }
    if (const auto* i = std::get_if<std::int64_t>(&h)) {
        // Integers beyond 53 bits may be rounded to the nearest double.
        return static_cast<double>(*i);
    }
    if (const auto* u = std::get_if<std::uint64_t>(&h)) {
        return static_cast<double>(*u);
    }
    return 0;
}

// Runs snprintf on a directive that this file built itself from checked parts.
template <class T>
std::string run(const std::string& directive, T value) {
    // With precision capped at 100, the longest "%f" result is a sign, 309 digits, a point and 100
    // decimals, 411 characters, which fits.
    char buffer[512];
    const int n = std::snprintf(buffer, sizeof buffer, directive.c_str(), value);
    if (n < 0) {
        return {};
    }
    // snprintf returns the length it wanted, not the length it wrote, so the count is clamped to
    // what the buffer holds.
    return std::string(buffer, static_cast<std::size_t>(n) < sizeof buffer
                                   ? static_cast<std::size_t>(n)
                                   : sizeof buffer - 1);
}

// Width is counted in bytes, and the fill is spaces even when the format has the '0' flag.
std::string pad(std::string text, bool left, std::size_t width) {
    if (text.size() < width) {
        const std::string fill(width - text.size(), ' ');
        text = left ? text + fill : fill + text;
    }
    return text;
}

} // namespace

std::string formatWithArgs(std::string_view format, std::span<const FormatArg> args) {
    std::string out;
    std::size_t next = 0;
    // Each call uses up one argument, so it may be called only once per conversion; past the end
    // it returns nullptr without advancing.
    auto take = [&]() -> const FormatArg* { return next < args.size() ? &args[next++] : nullptr; };
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i++];
        if (c != '%') {
            out += c;
            continue;
        }
        // Leading zeros are taken as flags before the width is read: "%05d" gives the flag "0" and
        // the width 5.
        std::string flags;
        while (i < format.size() &&
               std::string_view("-+ #0").find(format[i]) != std::string_view::npos) {
            flags += format[i++];
        }
        // Width and precision are capped so one conversion stays small.
        std::size_t width = 0;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
            // The cap applies at each digit, so a long run of digits cannot overflow: "%999d" goes
            // 9, 99, 200.
            width = std::min<std::size_t>(width * 10 + static_cast<std::size_t>(format[i++] - '0'),
                                          200);
        }
        // An absent precision differs from a bare point: "%.f" sets it to 0 and prints no
        // decimals, while "%f" keeps the default of six.
        std::optional<std::size_t> precision;
        if (i < format.size() && format[i] == '.') {
            ++i;
            precision = 0;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
                precision = std::min<std::size_t>(
                    *precision * 10 + static_cast<std::size_t>(format[i++] - '0'), 100);
            }
        }
        while (i < format.size() &&
               std::string_view("hlqLjzt").find(format[i]) != std::string_view::npos) {
            ++i; // lengths: every argument is already 64 bits wide
        }
        // The format ended inside a directive; a lone percent sign is written, so "50%" stays
        // "50%".
        if (i >= format.size()) {
            out += '%';
            break;
        }
        const char conv = format[i++];
        std::string directive = "%" + flags + (width ? std::to_string(width) : "") +
                                (precision ? "." + std::to_string(*precision) : "");
        const bool left = flags.find('-') != std::string::npos;
        switch (conv) {
        case '%':
            out += '%';
            break;
        case '@':
        case 's': {
            std::string text = textOf(take());
            // Precision shortens only 's': "%.3s" of "abcdef" gives "abc", while "%.3@" keeps the
            // whole text.
            if (precision && conv == 's' && text.size() > *precision) {
                text.resize(*precision);
            }
            out += pad(std::move(text), left, width);
            break;
        }
        case 'd':
        case 'i':
            // The "ll" matches the long long passed to run; the two must change together, since
            // snprintf trusts the directive.
            out += run(directive + "lld", static_cast<long long>(signedOf(take())));
            break;
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            out += run(directive + "ll" + conv, static_cast<unsigned long long>(signedOf(take())));
            break;
        case 'c':
            out += pad(std::string(1, static_cast<char>(signedOf(take()))), left, width);
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            out += run(directive + conv, realOf(take()));
            break;
        // A star width ends up here too: "%*d" comes out as written and consumes nothing.
        default:
            // Unknown conversion: kept as written, no argument used.
            out += '%';
            out += conv;
            break;
        }
    }
    return out;
}

} // namespace qv::detail
