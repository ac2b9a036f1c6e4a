#pragma once

#include <string>
#include <string_view>

// UTF-8 <-> UTF-16 conversion. Platform strings are UTF-8; story text and every index that
// counts UTF-16 units use std::u16string.
namespace plat {

// Invalid input (a stray byte, a lone surrogate) becomes U+FFFD; these never fail.
std::u16string toUtf16(std::string_view utf8);
std::string toUtf8(std::u16string_view utf16);

// Appends the UTF-8 form of one scalar value (the caller passes a valid one).
void appendUtf8(std::string& out, char32_t c);

// True when the bytes are well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool isValidUtf8(std::string_view bytes);

} // namespace plat
