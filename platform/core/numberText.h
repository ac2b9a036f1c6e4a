#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Number text that ignores the locale: "." as decimal point, no grouping, ASCII digits.
namespace plat {

std::string formatInteger(std::int64_t value);
std::string formatUnsigned(std::uint64_t value);
// The shortest text that reads back as the same double (2.5 -> "2.5", 1.0 -> "1"); "nan", "inf"
// and "-inf" for the special values.
std::string formatDouble(double value);

// The whole text must be the number (an optional leading "-"; no spaces, no "+"); nullopt for
// anything else or a value out of range.
std::optional<std::int64_t> parseInteger(std::string_view text);
std::optional<double> parseDouble(std::string_view text);

} // namespace plat
