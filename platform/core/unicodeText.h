#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Unicode services over UTF-8 text: normalisation, the default comparison (canonically
// equivalent texts are equal), searches with comparison options, case folding, white space and
// the file-browser ("natural") order. Invalid UTF-8 is treated as U+FFFD per bad byte.
namespace plat {

std::string toNFC(std::string_view text);
std::string toNFD(std::string_view text);

// True when both texts have the same canonical decomposition ("é" equals "e" + U+0301).
bool canonicallyEqual(std::string_view a, std::string_view b);

// Comparison options of searches; they combine with |.
enum class CompareOptions : std::uint32_t {
    kNone = 0,
    kCaseInsensitive = 1,
    kLiteral = 2,                // code unit by code unit, no canonical equivalence
    kDiacriticInsensitive = 128, // combining marks are ignored ("é" matches "e")
};
constexpr CompareOptions operator|(CompareOptions a, CompareOptions b) {
    return static_cast<CompareOptions>(static_cast<std::uint32_t>(a) |
                                       static_cast<std::uint32_t>(b));
}
constexpr bool hasOption(CompareOptions set, CompareOptions option) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(option)) != 0;
}

// True when part occurs in text under the options. An empty part never occurs. Without
// kLiteral a match never splits a letter from its combining marks.
bool textContains(std::string_view text, std::string_view part, CompareOptions options);
// True when text begins with prefix under the options; an empty prefix never matches.
bool textStartsWith(std::string_view text, std::string_view prefix, CompareOptions options);

// Case-insensitive equality (full Unicode case folding, canonical equivalence).
bool equalIgnoringCase(std::string_view a, std::string_view b);

// The platform's case-insensitive order: the case-folded, canonically decomposed texts compared
// by code point, without the locale. Texts equal under folding give 0 (a stable sort keeps
// their order). Negative, 0 or positive like strcmp.
int compareCaseInsensitive(std::string_view a, std::string_view b);

// The order of a file browser: case-insensitive, digit runs by numeric value ("file2" before
// "file10"), accents after their base letters. Texts the collator finds equal are ordered by their
// bytes so that sorting stays deterministic. Negative, 0 or positive like strcmp.
int compareNatural(std::string_view a, std::string_view b);
struct NaturalLess {
    bool operator()(std::string_view a, std::string_view b) const {
        return compareNatural(a, b) < 0;
    }
};

// White space and line ends: Unicode space separators, U+0009..U+000D, U+0085, U+2028, U+2029.
bool isWhitespaceOrNewline(char32_t c);
std::string trimWhitespaceAndNewlines(std::string_view text);

// Number of UTF-16 code units the text takes.
std::size_t utf16Length(std::string_view text);

// The stand-alone, wide name of month 1..12 in the locale's language ("" for a bad month).
std::string standaloneMonthName(const std::string& localeId, int month);

} // namespace plat
