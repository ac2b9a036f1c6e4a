#pragma once

#include "platform/core/AttributedString.h"
#include "platform/core/Value.h"
#include "platform/core/geometry.h"
#include "platform/core/textEncoding.h"
#include "platform/core/unicodeText.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// Text utilities: comparing and testing strings, numbers as text, bytes and text, and reading
// text of undeclared encoding. Texts are UTF-8; std::nullopt stands for nil where nil and the
// empty text differ. A "character" is one UTF-16 unit, as the platform counts. Nothing here
// raises, alerts or logs. Each group below is defined in the foundation/ file its heading names.
namespace qv {

using Text = std::optional<std::string>;

// Reading text of undeclared encoding (encodedText.cpp).

// Mac Roman or Windows-1252: the first German umlaut byte of either set decides; Mac Roman when
// there is none.
plat::Encoding stringEncodingWithData(std::string_view data);
// A byte-order-marked or UTF-8 file as such, else its bytes in the guessed encoding; nil when the
// file cannot be read.
Text stringWithContentsOfFile(const std::string& path);
// UTF-8 (a leading mark dropped), else the guessed encoding; nil data gives the empty text.
std::string stringWithData(std::optional<std::string_view> data);
std::string stringWithData(const plat::Value::Data& data);
Text dataWithString(const Text& text);
Text stringWithCString(const char* utf8);
Text stringWithBytes(std::string_view bytes, plat::Encoding encoding);

// String tests (textComparison.cpp). The default comparison treats canonically equivalent texts
// as equal.

bool stringsAreEqual(const Text& a, const Text& b);
bool stringsAreEqual(const Text& text, const std::vector<std::string>& candidates);
bool stringStartsWith(const Text& text, const Text& prefix); // an empty prefix gives false
bool stringStartsWith(const Text& text, const std::vector<std::string>& prefixes);
bool stringEndsWith(const Text& text, const Text& suffix); // literal; an empty suffix gives true
// The first suffix (in order) the text ends with, else nil.
Text stringEndsWith(const Text& text, const std::vector<std::string>& suffixes);
bool stringContainsString(const Text& text, const Text& part, plat::CompareOptions options);
bool stringContainsStrings(const Text& text, const std::vector<std::string>& parts,
                           plat::CompareOptions options);
char16_t firstCharacter(const Text& text);  // 0 for nil or empty
char16_t secondCharacter(const Text& text); // 0 with fewer than 2
char16_t lastCharacter(const Text& text);   // 0 for nil or empty

// Text from values and back (valueText.cpp).

std::string stringWithInteger(std::int64_t value);
plat::Value numberWithInteger(std::int64_t value);
std::string stringWithFloat(double value); // shortest: 2.5 -> "2.5", 1.0 -> "1"
// The number at the start of a text, as the record accessors read it: white space skipped, then
// sign and digits ("12abc" -> 12, "abc" -> 0); out-of-range values saturate.
std::int64_t integerWithString(std::string_view text);
// The same for a real number, read in single precision; a "," reads as ".".
double floatWithString(std::string_view text);
// "1.500" -> "1.5", "2.000" -> "2"; a text without "." unchanged.
std::string stringByTrimmingTrailingZeros(std::string_view text);
std::string monthName(const std::string& localeId); // the current month (GMT), stand-alone

// Type codes (typeCodes.cpp).

// The character of the nibble at index (0 = lowest): '0' + nibble (above 9 the ones after '9');
// '0' for an index past the eighth nibble.
char16_t getBCD(std::uint32_t value, int index);
std::string stringWithOSType(std::uint32_t type); // four characters, bytes read as Mac Roman
std::uint32_t OSTypeWithString(const Text& text); // 0 when a character has no Mac Roman byte
std::string stringWithPascalString(std::string_view pascal); // length byte, then Mac Roman bytes

// Reshaping text (reshapedText.cpp).

std::string stringByTrimmingWhitespace(std::string_view text);
std::string stringByRemovingLineBreaks(std::string_view text);
// Every part between separators, the empty ones too, as the platform's split gives them: "a\r"
// gives "a" and "", "" gives one empty part. The parts view into text.
std::vector<std::string_view> componentsSeparatedByCharacter(std::string_view text, char separator);
std::size_t wstrlen(const char16_t* text); // 0 for nullptr
// Copies source up to its first NUL; returns the length copied.
std::size_t wstrcpy(std::u16string& destination, std::u16string_view source);
// Hex digit pairs to bytes (a trailing odd digit ignored), read as a UTF-8 C string; nil when a
// character is no hexadecimal digit or the bytes are not UTF-8.
Text hex2bin(std::string_view hexText);

// CSV lines (csvText.cpp).

// nil for the empty text; otherwise split at every "," (no quoting), each part trimmed.
std::optional<std::vector<std::string>> stringsWithCSVLine(std::string_view text);
// Members joined by "\t", rows by "\n"; the empty text when a row is not an array.
std::string csvStringWithLines(const std::vector<std::vector<std::string>>& rows);
std::string csvStringWithLines(const plat::Value& rows);

// URLs (urlText.cpp).

// Every byte but A-Z a-z 0-9 "-" "." "_" as "%XX".
std::string encodeURL(std::string_view text);
// "%xx" (either case) to its byte; a "%" without two hex digits after it stays as it is.
std::string decodeURL(std::string_view text);
void decodeURL(std::string& inPlace);
// Percent-encodes (UTF-8) every character not allowed in a URL's query.
std::string stringByAddingPercentEscapes(std::string_view text);
// The escaped text when it forms a URL reference, else nil (also for nil and the empty text).
Text urlWithString(const Text& text);

// Collections and objects (valueCollections.cpp); arrays, dictionaries and numbers are
// plat::Values.

plat::Value firstObject(const plat::Value& array); // nil when empty
plat::Value lastObject(const plat::Value& array);
// Swaps count members from first pairwise with those from second; pairs past the end are left.
void exchangeEntries(plat::Value& array, std::size_t first, std::size_t second, std::size_t count);
// Each dictionary's value for the key, in order, up to the first member without one.
plat::Value stringsForKey(const plat::Value& array, std::string_view key);
plat::Value arrayWithIndexRange(plat::Range range);
plat::Value arrayWithIndexSet(const std::set<std::size_t>& indexes);
// The runs of consecutive indexes in ascending order; the block returns false to stop.
void enumerateRangesInIndexSet(const std::set<std::size_t>& indexes,
                               const std::function<bool(plat::Range)>& block);
std::set<std::size_t> indexSetWithIndex(std::size_t index);
// The distinct members that occur at least twice, each once, in order of first occurrence.
plat::Value arrayWithDuplicates(const plat::Value& array);
bool isNumber(const plat::Value& object);
bool isString(const plat::Value& object);
bool isAttributedString(const plat::Value& object); // a Value is never attributed text
bool isEven(std::int64_t value);

// Archives (valueArchives.cpp): a binary property list of the value; nil when the value cannot be
// one (nil inside).
std::optional<std::string> archivedDataWithObj(const plat::Value& object);
// The value of an archive, else of an XML property list (the older form); nil when both fail.
plat::Value objWithArchivedData(std::optional<std::string_view> data);

// Attributed text runs (attributedRuns.cpp).

// Called per run: the run's text, its "style" attribute (nil when absent), the user pointer.
using EnumAttributedStringProc = bool (*)(const std::string& text, const plat::Value& style,
                                          void* userData);
// False when the procedure stopped the walk.
bool EnumAttributedString(const plat::AttributedString& text, EnumAttributedStringProc proc,
                          void* userData);

} // namespace qv
