#pragma once

#include <cstdint>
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

} // namespace qv::detail
