#pragma once

#include <optional>
#include <string>
#include <string_view>

// EAN-13 symbols drawn as PDF page content.

namespace qv {

// The check digit of the 12 digits of `digits`, or none when it is not exactly 12 digits.
std::optional<char> ean13CheckDigit(std::string_view digits);

// The full 13-digit code for 12 digits (check digit added) or 13 (check digit verified);
// none for anything else.
std::optional<std::string> ean13Code(std::string_view digits);

// The 95 modules of a valid 13-digit code, '1' for a bar and '0' for a space.
std::string ean13Modules(std::string_view code);

// Size of the drawn box in points, quiet zones included.
struct Ean13Size {
    double width;
    double height;
};
Ean13Size ean13Size();

// Page-content operators drawing a valid 13-digit code with its origin at the bottom-left of its
// box, bars at the nominal module and digits in the font resource "Courier". Two leading
// comment lines give the box size for the caller.
std::string ean13PageContent(std::string_view code);

} // namespace qv
