#pragma once

#include "platform/core/Value.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Number text shared by the record accessors: numbers are stored as text and read back
// leniently, the way the platform's string-to-number reads do, but locale-free.
namespace qv::detail {

// Leading white space skipped, an optional sign, the decimal digits up to the first other
// character; no digits gives 0; out-of-range values saturate.
std::int64_t readDecimalInteger(std::string_view text);
// Every "," read as "." first; the longest number at the start (after white space) read as a
// single-precision value; none gives 0.
float readLenientFloat(std::string_view text);
// A value as record text: a string unchanged, an integer in decimal, a real as its shortest
// decimal text, a bool as 1 or 0; nullopt for anything else.
std::optional<std::string> valueText(const plat::Value& value);

} // namespace qv::detail
