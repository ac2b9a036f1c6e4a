/*
 * Converts between bytes, texts, numbers and generic values, and holds small helpers for comparing
 * texts, escaping URLs and working on arrays. Texts are UTF-8 inside; bytes that come in are first
 * tried as Unicode and, failing that, decoded with an encoding guessed from the bytes that occur.
 * Functions that return an optional use nullopt for absent or unusable input, while those that
 * return a plain string give an empty one. The functions keep no state between calls, so they can
 * be called in any order.
 */
#include "foundation/textUtils.h"

#include "foundation/detail/numberText.h"
#include "platform/core/fileSystem.h"
#include "platform/core/numberText.h"
#include "platform/core/plist.h"
#include "platform/core/utf.h"

#include <algorithm>
#include <cctype>
#include <ctime>

namespace qv {

namespace {

// Data files larger than this are not taken as text: the reader would hold them several times.
constexpr std::uint64_t kMaxTextFileBytes = std::uint64_t{512} << 20;

// The two sets have no byte in common, so a byte points to one encoding at most and the order of
// the two tests does not matter.
constexpr std::string_view kMacRomanMarks = "\x80\x85\x86\x8A\x9A\x9F\xA7";
constexpr std::string_view kWindowsMarks = "\xC4\xD6\xDC\xDF\xE4\xF6\xFC";

// Removes one mark at the very start; a mark further on stays in the text.
std::string_view withoutUtf8Mark(std::string_view bytes) {
    return bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : bytes;
}

constexpr char kHexDigits[] = "0123456789ABCDEF";

// The byte must be unsigned: a negative char would index outside the digit table. 0xC3 gives
// "%C3".
void appendEscape(std::string& out, unsigned char byte) {
    out.push_back('%');
    out.push_back(kHexDigits[byte >> 4]);
    out.push_back(kHexDigits[byte & 0x0F]);
}

// Independent of the locale, unlike std::isalnum. The bytes of a multi-byte UTF-8 character are
// never accepted, so the URL functions escape each of them.
bool isAsciiAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Unreserved and sub-delimiters plus ":" "@" "/" "?": what may stand unescaped in a query.
bool allowedInQuery(char c) {
    return isAsciiAlnum(c) ||
           std::string_view("-._~!$&'()*+,;=:@/?").find(c) != std::string_view::npos;
}

std::string memberText(const plat::Value& v) {
    if (const std::string* s = v.asString()) {
        return *s;
    }
    if (v.isInteger()) {
        return plat::formatInteger(*v.asInteger());
    }
    if (v.isReal()) {
        return plat::formatDouble(*v.asReal());
    }
    // A value of any other kind becomes empty text, which keeps its cell in the row and the later
    // columns in place.
    return {};
}

} // namespace

// The first byte found in either set decides, and later ones are not looked at: 0xFC followed by
// 0x8A gives Windows-1252. Data without such a byte, pure ASCII included, gives Mac Roman.
plat::Encoding stringEncodingWithData(std::string_view data) {
    for (char c : data) {
        if (kMacRomanMarks.find(c) != std::string_view::npos) {
            return plat::Encoding::kMacRoman;
        }
        if (kWindowsMarks.find(c) != std::string_view::npos) {
            return plat::Encoding::kWindows1252;
        }
    }
    return plat::Encoding::kMacRoman;
}

Text stringWithContentsOfFile(const std::string& path) {
    auto bytes = plat::readFile(path, nullptr, kMaxTextFileBytes);
    if (!bytes) {
        return std::nullopt;
    }
    // Unicode detection must come before the guess, because the single-byte guess also has an
    // answer for bytes that are really UTF-8.
    if (auto text = plat::decodeDetectedUnicode(*bytes)) {
        return text;
    }
    return plat::decodeText(*bytes, stringEncodingWithData(*bytes));
}

std::string stringWithData(std::optional<std::string_view> data) {
    if (!data) {
        return {};
    }
    // Plain ASCII is valid UTF-8 and leaves here unchanged. Only other bytes reach the guess, and
    // if decoding fails the result is empty, so a caller cannot tell failure from empty data.
    if (plat::isValidUtf8(*data)) {
        return std::string(withoutUtf8Mark(*data));
    }
    return plat::decodeText(*data, stringEncodingWithData(*data)).value_or(std::string());
}

std::string stringWithData(const plat::Value::Data& data) {
    return stringWithData(
        std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
}

Text dataWithString(const Text& text) {
    return text;
}

Text stringWithCString(const char* utf8) {
    // Needed before the call below, since a string view cannot be built from a null pointer.
    if (utf8 == nullptr) {
        return std::nullopt;
    }
    return plat::decodeText(utf8, plat::Encoding::kUtf8);
}

Text stringWithBytes(std::string_view bytes, plat::Encoding encoding) {
    return plat::decodeText(bytes, encoding);
}

// An absent text and an empty one differ: nullopt against "" gives false.
bool stringsAreEqual(const Text& a, const Text& b) {
    if (!a || !b) {
        return !a && !b;
    }
    return plat::canonicallyEqual(*a, *b);
}

// An absent text matches no candidate, since the candidates are all present.
bool stringsAreEqual(const Text& text, const std::vector<std::string>& candidates) {
    for (const std::string& candidate : candidates) {
        if (stringsAreEqual(text, Text(candidate))) {
            return true;
        }
    }
    return false;
}

// Matching uses no compare options, whereas stringContainsString lets its caller choose them.
bool stringStartsWith(const Text& text, const Text& prefix) {
    if (!text || !prefix || plat::utf16Length(*text) < plat::utf16Length(*prefix)) {
        return false;
    }
    return plat::textStartsWith(*text, *prefix, plat::CompareOptions::kNone);
}

bool stringStartsWith(const Text& text, const std::vector<std::string>& prefixes) {
    for (const std::string& prefix : prefixes) {
        if (stringStartsWith(text, Text(prefix))) {
            return true;
        }
    }
    return false;
}

bool stringEndsWith(const Text& text, const Text& suffix) {
    if (!text || !suffix || text->size() < suffix->size()) {
        return false;
    }
    return std::string_view(*text).ends_with(*suffix);
}

// Returns the suffix that matched, so the caller can cut it off by its length. Where one suffix
// ends with another, the longer must stand first in the list to be found.
Text stringEndsWith(const Text& text, const std::vector<std::string>& suffixes) {
    for (const std::string& suffix : suffixes) {
        if (stringEndsWith(text, Text(suffix))) {
            return suffix;
        }
    }
    return std::nullopt;
}

bool stringContainsString(const Text& text, const Text& part, plat::CompareOptions options) {
    return text && part && plat::textContains(*text, *part, options);
}

bool stringContainsStrings(const Text& text, const std::vector<std::string>& parts,
                           plat::CompareOptions options) {
    for (const std::string& part : parts) {
        if (stringContainsString(text, Text(part), options)) {
            return true;
        }
    }
    return false;
}

char16_t firstCharacter(const Text& text) {
    if (!text || text->empty()) {
        return 0;
    }
    return plat::toUtf16(*text).front();
}

// The whole text is converted to reach one unit, so the cost grows with its length. The size is
// tested after conversion because one character can take several UTF-8 bytes but a single unit.
char16_t secondCharacter(const Text& text) {
    if (!text) {
        return 0;
    }
    const std::u16string units = plat::toUtf16(*text);
    return units.size() < 2 ? char16_t{0} : units[1];
}

// For a character outside the basic plane this is its low surrogate, not the whole character.
char16_t lastCharacter(const Text& text) {
    if (!text || text->empty()) {
        return 0;
    }
    return plat::toUtf16(*text).back();
}

std::string stringWithInteger(std::int64_t value) {
    return plat::formatInteger(value);
}

plat::Value numberWithInteger(std::int64_t value) {
    return plat::Value(value);
}

std::string stringWithFloat(double value) {
    return plat::formatDouble(value);
}

std::int64_t integerWithString(std::string_view text) {
    return detail::readDecimalInteger(text);
}

double floatWithString(std::string_view text) {
    return static_cast<double>(detail::readLenientFloat(text));
}

std::string stringByTrimmingTrailingZeros(std::string_view text) {
    // Without this test the zeros of a whole number would go too and "100" would become "1".
    if (text.find('.') == std::string_view::npos) {
        return std::string(text);
    }
    while (!text.empty() && text.back() == '0') {
        text.remove_suffix(1);
    }
    // "1.500" has become "1.5" by now and stays so, while "2.000" has become "2." and loses its
    // point here.
    if (!text.empty() && text.back() == '.') {
        text.remove_suffix(1);
    }
    return std::string(text);
}

// Index 0 is the lowest digit: for 0x1234, index 2 gives '2'. A nibble above 9 is not turned into
// a letter but gives one of the characters that follow '9', from ':' to '?'.
char16_t getBCD(std::uint32_t value, int index) {
    // Eight nibbles fill the 32 bits; a larger index would shift by the full width or more, which
    // is undefined.
    if (index < 0 || index > 7) {
        return u'0';
    }
    const std::uint32_t nibble = (value >> (4 * index)) & 0x0Fu;
    return static_cast<char16_t>(u'0' + nibble);
}

std::string stringWithOSType(std::uint32_t type) {
    std::string bytes;
    // Takes the highest byte first, whatever the machine's byte order: 0x54455854 gives "TEXT".
    for (int shift = 24; shift >= 0; shift -= 8) {
        bytes.push_back(static_cast<char>((type >> shift) & 0xFF));
    }
    return plat::decodeText(bytes, plat::Encoding::kMacRoman).value_or(std::string());
}

// The reverse of stringWithOSType. Units after the fourth are ignored and a short text is filled
// with zero bytes, so "AB" gives 0x41420000.
std::uint32_t OSTypeWithString(const Text& text) {
    if (!text) {
        return 0;
    }
    const std::u16string units = plat::toUtf16(*text);
    std::uint32_t type = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        std::uint32_t byte = 0;
        if (i < units.size()) {
            auto encoded =
                plat::encodeText(plat::toUtf8(units.substr(i, 1)), plat::Encoding::kMacRoman);
            // One character that is not a single Mac Roman byte makes the whole result 0, the same
            // as for an absent text.
            if (!encoded || encoded->size() != 1) {
                return 0;
            }
            byte = static_cast<unsigned char>((*encoded)[0]);
        }
        type = (type << 8) | byte;
    }
    return type;
}

std::string stringWithPascalString(std::string_view pascal) {
    if (pascal.empty()) {
        return {};
    }
    // The first byte states the length, limited to the bytes that are really there: a stated 5
    // with 3 bytes following reads 3. The unsigned cast keeps lengths above 127 from turning
    // negative.
    const std::size_t length =
        std::min<std::size_t>(static_cast<unsigned char>(pascal[0]), pascal.size() - 1);
    return plat::decodeText(pascal.substr(1, length), plat::Encoding::kMacRoman)
        .value_or(std::string());
}

std::string monthName(const std::string& localeId) {
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    // The month is taken in UTC, so around the turn of a month it can differ from the local one.
    // tm_mon counts from 0, hence the 1 added below.
    gmtime_r(&now, &parts);
    return plat::standaloneMonthName(localeId, parts.tm_mon + 1);
}

std::string stringByTrimmingWhitespace(std::string_view text) {
    return plat::trimWhitespaceAndNewlines(text);
}

// Puts nothing in place of a break, so the words on both sides join: "a\r\nb" becomes "ab".
std::string stringByRemovingLineBreaks(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c != '\r' && c != '\n') {
            out.push_back(c);
        }
    }
    return out;
}

// Splits at each comma; quotes have no special meaning. "a, b,,c" gives "a", "b", an empty field
// and "c", and a comma at the end adds one more empty field.
std::optional<std::vector<std::string>> stringsWithCSVLine(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // For the last field the comma is npos and the count is larger than what is left; substr
        // cuts it to the end of the text.
        parts.push_back(stringByTrimmingWhitespace(text.substr(start, comma - start)));
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return parts;
}

// Tabs separate the cells and line feeds the rows, with none after the last row. Cells are copied
// unquoted, so a tab or line feed inside one reads as a separator. An empty row gives an empty
// line.
std::string csvStringWithLines(const std::vector<std::vector<std::string>>& rows) {
    std::string out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r > 0) {
            out.push_back('\n');
        }
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (c > 0) {
                out.push_back('\t');
            }
            out += rows[r][c];
        }
    }
    return out;
}

std::string csvStringWithLines(const plat::Value& rows) {
    std::vector<std::vector<std::string>> table;
    for (const plat::Value& row : rows.items()) {
        // One row that is not an array makes the whole result empty; the rows gathered so far are
        // dropped.
        if (!row.isArray()) {
            return {};
        }
        std::vector<std::string>& line = table.emplace_back();
        for (const plat::Value& member : row.items()) {
            line.push_back(memberText(member));
        }
    }
    return csvStringWithLines(table);
}

// Counts UTF-16 units up to the terminating zero, so a character outside the basic plane counts as
// two.
std::size_t wstrlen(const char16_t* text) {
    if (text == nullptr) {
        return 0;
    }
    return std::u16string_view(text).size();
}

std::size_t wstrcpy(std::u16string& destination, std::u16string_view source) {
    // Copying stops before the first zero unit, as with a C string. Without one, npos makes substr
    // take all of the source, and the returned length leaves out any terminator.
    const std::size_t nul = source.find(u'\0');
    destination.assign(source.substr(0, nul));
    return destination.size();
}

// Reads two digits per byte and ignores an odd one at the end: "414" gives "A". A pair with a
// character that is no hex digit makes the result nullopt. "48690041" gives "Hi", as the zero byte
// ends the text.
Text hex2bin(std::string_view hexText) {
    std::string bytes;
    bytes.reserve(hexText.size() / 2);
    for (std::size_t i = 0; i + 1 < hexText.size(); i += 2) {
        const int high = plat::hexDigitValue(static_cast<unsigned char>(hexText[i]));
        const int low = plat::hexDigitValue(static_cast<unsigned char>(hexText[i + 1]));
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        bytes.push_back(static_cast<char>((high << 4) | low));
    }
    // Read as a C string: the text ends at the first NUL byte.
    bytes.resize(std::string_view(bytes).find('\0') == std::string_view::npos
                     ? bytes.size()
                     : std::string_view(bytes).find('\0'));
    return plat::decodeText(bytes, plat::Encoding::kUtf8);
}

// Escapes all but letters, digits, "-", "." and "_", so "/" and "&" are escaped too and the result
// fits a single component of a URL. A blank becomes "%20", and the two UTF-8 bytes of "ü" become
// "%C3%BC".
std::string encodeURL(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 3);
    for (char c : text) {
        if (isAsciiAlnum(c) || c == '-' || c == '.' || c == '_') {
            out.push_back(c);
        } else {
            appendEscape(out, static_cast<unsigned char>(c));
        }
    }
    return out;
}

std::string decodeURL(std::string_view text) {
    return plat::decodePercentEscapes(text);
}

void decodeURL(std::string& inPlace) {
    if (inPlace.find('%') == std::string::npos) {
        return;
    }
    // The explicit view picks the overload that returns a string; passing the string itself would
    // choose this function again and recurse.
    inPlace = decodeURL(std::string_view(inPlace));
}

// Leaves URL separators such as "/", "?" and "&" as they are, unlike encodeURL. "%" is not among
// the allowed characters, so a text that already has escapes gets them escaped again: "a%20b"
// becomes "a%2520b".
std::string stringByAddingPercentEscapes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (allowedInQuery(c)) {
            out.push_back(c);
        } else {
            appendEscape(out, static_cast<unsigned char>(c));
        }
    }
    return out;
}

Text urlWithString(const Text& text) {
    if (!text || text->empty()) {
        return std::nullopt;
    }
    std::string escaped = stringByAddingPercentEscapes(*text);
    // A ":" before the first "/" or "?" ends a scheme, which must be a letter and then letters,
    // digits, "+", "-" or "."; a relative reference may not have one in its first segment.
    const std::size_t colon = escaped.find(':');
    if (colon != std::string::npos && colon < escaped.find_first_of("/?")) {
        if (colon == 0 || !std::isalpha(static_cast<unsigned char>(escaped[0]))) {
            return std::nullopt;
        }
        for (std::size_t i = 1; i < colon; ++i) {
            const char c = escaped[i];
            // The escaped text is tested, so a blank before the colon fails through its "%": "my
            // file:x" gives nullopt.
            if (!isAsciiAlnum(c) && c != '+' && c != '-' && c != '.') {
                return std::nullopt;
            }
        }
    }
    return escaped;
}

plat::Value firstObject(const plat::Value& array) {
    return array.at(0);
}

plat::Value lastObject(const plat::Value& array) {
    // The size is unsigned, so for an empty array size - 1 would wrap to a huge index.
    return array.size() == 0 ? plat::Value() : array.at(array.size() - 1);
}

// Swaps two runs of entries pair by pair and stops at the first pair outside the array; swaps
// already made stay. With 1,2,3,4,5, first 0, second 3 and count 3, two pairs are swapped and the
// result is 4,5,3,1,2.
void exchangeEntries(plat::Value& array, std::size_t first, std::size_t second, std::size_t count) {
    const std::size_t size = array.size();
    for (std::size_t k = 0; k < count; ++k) {
        const std::size_t a = first + k;
        const std::size_t b = second + k;
        // A sum smaller than its start has wrapped past the largest index; without this test it
        // could land inside the array again.
        if (a < first || b < second || a >= size || b >= size) {
            return;
        }
        plat::Value held = array.at(a);
        array.set(a, array.at(b));
        array.set(b, std::move(held));
    }
}

plat::Value stringsForKey(const plat::Value& array, std::string_view key) {
    plat::Value values = plat::Value::array();
    for (const plat::Value& object : array.items()) {
        plat::Value value = object.get(key);
        if (value.isNil()) {
            // Stops at the first object without the key instead of skipping it, so entry i of the
            // result belongs to object i of the array.
            break;
        }
        values.append(std::move(value));
    }
    return values;
}

plat::Value arrayWithIndexRange(plat::Range range) {
    plat::Value values = plat::Value::array();
    // Ends early if location + i wraps. A range with location 5 and length 3 gives 5, 6, 7.
    for (std::size_t i = 0; i < range.length && range.location + i >= range.location; ++i) {
        values.append(plat::Value(range.location + i));
    }
    return values;
}

plat::Value arrayWithIndexSet(const std::set<std::size_t>& indexes) {
    plat::Value values = plat::Value::array();
    // A set is walked in ascending order, so the array comes out sorted and without repeats.
    for (std::size_t index : indexes) {
        values.append(plat::Value(index));
    }
    return values;
}

std::set<std::size_t> indexSetWithIndex(std::size_t index) {
    return {index};
}

// Lists each value that occurs more than once, one time, in the order of first occurrence:
// a,b,a,c,b,a gives a,b. Entries are compared pairwise, so the time grows with the square of the
// length.
plat::Value arrayWithDuplicates(const plat::Value& array) {
    plat::Value duplicates = plat::Value::array();
    const plat::Value::ArrayItems& items = array.items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        bool seenBefore = false;
        for (std::size_t j = 0; j < i && !seenBefore; ++j) {
            seenBefore = items[j] == items[i];
        }
        // An equal entry further left has already reported this value.
        if (seenBefore) {
            continue;
        }
        for (std::size_t j = i + 1; j < items.size(); ++j) {
            if (items[j] == items[i]) {
                duplicates.append(items[i]);
                break;
            }
        }
    }
    return duplicates;
}

// Booleans count as numbers here.
bool isNumber(const plat::Value& object) {
    return object.isNumber() || object.isBool();
}

bool isString(const plat::Value& object) {
    return object.isString();
}

bool isAttributedString(const plat::Value&) {
    return false;
}

bool isEven(std::int64_t value) {
    // Holds for negative values too: -3 % 2 is -1, which is not 0, and -4 % 2 is 0.
    return value % 2 == 0;
}

std::optional<std::string> archivedDataWithObj(const plat::Value& object) {
    return plat::writePlistBinary(object);
}

plat::Value objWithArchivedData(std::optional<std::string_view> data) {
    if (!data) {
        return {};
    }
    if (data->starts_with("bplist")) {
        // If the binary read gives nil, control goes on to the XML test, which such data fails by
        // its first letter, so the result is still nil.
        if (plat::Value object = plat::readPlist(*data); !object.isNil()) {
            return object;
        }
    }
    // The older form is XML text; the reader would take other list syntaxes too.
    const std::size_t start = data->find_first_not_of(" \t\r\n");
    // Blanks and line breaks may come before the "<"; data that is empty or only blanks gives nil.
    if (start == std::string_view::npos || (*data)[start] != '<') {
        return {};
    }
    return plat::readPlist(*data);
}

// Goes through the runs in order and returns false only when the procedure stopped it. A null
// procedure or a text without runs gives true.
bool EnumAttributedString(const plat::AttributedString& text, EnumAttributedStringProc proc,
                          void* userData) {
    if (proc == nullptr) {
        return true;
    }
    for (const plat::AttributedString::Run& run : text.runs()) {
        if (!proc(run.text, run.attributes.get("style"), userData)) {
            return false;
        }
    }
    return true;
}

} // namespace qv
