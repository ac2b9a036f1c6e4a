#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Byte <-> text conversion for the encodings the system meets in data files and PDF strings.
// Text is always UTF-8; a result of std::nullopt means the bytes (or the text) do not fit the
// encoding. Nothing here is lossy unless its name says so.
namespace plat {

enum class Encoding {
    kUtf8,
    kUtf16LE,
    kUtf16BE,
    kUtf32LE,
    kUtf32BE,
    kAscii,
    kIsoLatin1,
    kMacRoman,
    kWindows1252,
};

// The encoding a byte-order mark at the start of bytes announces, with the mark's length.
struct ByteOrderMark {
    Encoding encoding;
    std::size_t length;
};
std::optional<ByteOrderMark> detectByteOrderMark(std::string_view bytes);

// The bytes decoded in the encoding. UTF-16/32 must have whole, well-formed units (a lone
// surrogate fails); a byte-order mark is not removed here. Windows-1252's five unassigned bytes
// (81 8D 8F 90 9D) decode to the C1 controls of the same value rather than failing the text.
std::optional<std::string> decodeText(std::string_view bytes, Encoding encoding);

// The text's bytes in the encoding, without a byte-order mark; nullopt when a character has no
// byte form there or the text is not valid UTF-8.
std::optional<std::string> encodeText(std::string_view text, Encoding encoding);

// The first-stage detection for text files of undeclared encoding: a byte-order-marked Unicode
// text (mark removed) or valid UTF-8 (a UTF-8 mark removed); nullopt otherwise.
std::optional<std::string> decodeDetectedUnicode(std::string_view bytes);

// The value of a hexadecimal digit (either case), -1 for any other character.
int hexDigitValue(char32_t c);

// Every "%" followed by two hexadecimal digits becomes the byte they give; a "%" without them
// stays as it is.
std::string decodePercentEscapes(std::string_view text);

} // namespace plat
