#pragma once

#include <optional>
#include <string>
#include <string_view>

// Single-byte encodings the PDF model meets in names, keys and strings.
namespace qv::detail {

// Every byte decodes: these never fail.
std::string macRomanToUtf8(std::string_view bytes);
std::string windows1252ToUtf8(std::string_view bytes);

// Nothing when a character has no Mac OS Roman form (or the text is not UTF-8).
std::optional<std::string> utf8ToMacRoman(std::string_view utf8);

// UTF-16 big-endian bytes (without a byte-order mark) to UTF-8; an odd last byte is dropped.
std::string utf16BEToUtf8(std::string_view bytes);

// Bytes to text: UTF-8 when valid, else Mac OS Roman.
std::string textWithBytes(std::string_view bytes);

} // namespace qv::detail
