/*
 * Compares, searches, normalises and trims UTF-8 text by converting it to UTF-16 and using ICU.
 * Searches and case-insensitive comparisons first bring both sides into the same searchForm, then
 * compare the results directly; natural order uses a collator kept per thread instead. ICU
 * failures are not reported: normalisation returns its input, natural order falls back to bytes
 * and a month name becomes empty.
 */
#include "platform/core/unicodeText.h"

#include "platform/core/utf.h"

#include <unicode/coll.h>
#include <unicode/dtfmtsym.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <memory>

namespace plat {

namespace {

icu::UnicodeString toUnicode(std::string_view text) {
    const std::u16string units = toUtf16(text);
    return icu::UnicodeString(units.data(), static_cast<int32_t>(units.size()));
}

std::string fromUnicode(const icu::UnicodeString& text) {
    return toUtf8(std::u16string_view(text.getBuffer(), static_cast<std::size_t>(text.length())));
}

icu::UnicodeString normalize(const icu::UnicodeString& text, bool compose) {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = compose ? icu::Normalizer2::getNFCInstance(status)
                                                 : icu::Normalizer2::getNFDInstance(status);
    if (U_FAILURE(status) || normalizer == nullptr) {
        return text;
    }
    icu::UnicodeString out = normalizer->normalize(text, status);
    return U_FAILURE(status) ? text : out;
}

// The form in which searches compare: decomposed, then folded and stripped as asked.
icu::UnicodeString searchForm(std::string_view text, CompareOptions options) {
    icu::UnicodeString form = toUnicode(text);
    // Only a purely literal search skips decomposition. kLiteral combined with another option
    // still decomposes, since folding and stripping work on that form.
    if (hasOption(options, CompareOptions::kLiteral) &&
        !hasOption(options, CompareOptions::kCaseInsensitive) &&
        !hasOption(options, CompareOptions::kDiacriticInsensitive)) {
        return form;
    }
    form = normalize(form, false);
    if (hasOption(options, CompareOptions::kCaseInsensitive)) {
        form.foldCase();
        // Case folding can leave text that is no longer in decomposed form, so it is decomposed
        // again to keep both sides comparable.
        form = normalize(form, false);
    }
    if (hasOption(options, CompareOptions::kDiacriticInsensitive)) {
        icu::UnicodeString stripped;
        for (int32_t i = 0; i < form.length();) {
            const UChar32 c = form.char32At(i);
            // Decomposition has already split "é" into "e" and U+0301, so dropping the mark leaves
            // "e". Marks of other categories, such as spacing ones, stay.
            if (u_charType(c) != U_NON_SPACING_MARK) {
                stripped.append(c);
            }
            i += U16_LENGTH(c);
        }
        form = stripped;
    }
    return form;
}

bool isCombiningAt(const icu::UnicodeString& text, int32_t index) {
    return index < text.length() && u_getCombiningClass(text.char32At(index)) != 0;
}

// Finds part in text from start; with anchored only a match at 0 counts.
bool findForm(const icu::UnicodeString& text, const icu::UnicodeString& part, bool anchored,
              bool literal) {
    // Tests the prepared form, so a part made only of non-spacing marks is empty here after
    // stripping and never matches.
    if (part.isEmpty() || part.length() > text.length()) {
        return false;
    }
    int32_t from = 0;
    while (true) {
        const int32_t at = text.indexOf(part, from);
        if (at < 0 || (anchored && at != 0)) {
            return false;
        }
        const int32_t end = at + part.length();
        // A match may neither start on a combining mark nor be followed by one. Searching "e" in
        // "e" + U+0301 finds index 0, but index 1 is a mark, so that candidate is refused.
        if (literal || (!isCombiningAt(text, at) && !isCombiningAt(text, end))) {
            return true;
        }
        if (anchored) {
            return false;
        }
        // Moves on by one unit, not by the match length, so overlapping candidates are tried too.
        from = at + 1;
    }
}

// Returns null if ICU cannot create or configure the collator; that outcome is kept for the
// thread's lifetime and not retried. The pointer belongs to the calling thread.
const icu::Collator* naturalCollator() {
    // Collators are expensive to open and not safe to share across threads while configured.
    thread_local std::unique_ptr<icu::Collator> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> c(
            icu::Collator::createInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status) || !c) {
            return std::unique_ptr<icu::Collator>();
        }
        // Secondary strength sees accents but not case.
        c->setStrength(icu::Collator::SECONDARY);
        c->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
        c->setAttribute(UCOL_NORMALIZATION_MODE, UCOL_ON, status);
        return U_FAILURE(status) ? std::unique_ptr<icu::Collator>() : std::move(c);
    }();
    return collator.get();
}

} // namespace

std::string toNFC(std::string_view text) {
    return fromUnicode(normalize(toUnicode(text), true));
}

std::string toNFD(std::string_view text) {
    return fromUnicode(normalize(toUnicode(text), false));
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    // Identical bytes need no conversion; this also holds for malformed text.
    if (a == b) {
        return true;
    }
    return normalize(toUnicode(a), false) == normalize(toUnicode(b), false);
}

bool textContains(std::string_view text, std::string_view part, CompareOptions options) {
    const bool literal = hasOption(options, CompareOptions::kLiteral);
    return findForm(searchForm(text, options), searchForm(part, options), false, literal);
}

bool textStartsWith(std::string_view text, std::string_view prefix, CompareOptions options) {
    const bool literal = hasOption(options, CompareOptions::kLiteral);
    return findForm(searchForm(text, options), searchForm(prefix, options), true, literal);
}

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return searchForm(a, CompareOptions::kCaseInsensitive) ==
           searchForm(b, CompareOptions::kCaseInsensitive);
}

int compareCaseInsensitive(std::string_view a, std::string_view b) {
    // Code point order of the folded forms (UTF-16 order would put U+FFxx after supplementary
    // characters).
    const int32_t result =
        searchForm(a, CompareOptions::kCaseInsensitive)
            .compareCodePointOrder(searchForm(b, CompareOptions::kCaseInsensitive));
    return result < 0 ? -1 : result > 0 ? 1 : 0;
}

int compareNatural(std::string_view a, std::string_view b) {
    if (const icu::Collator* collator = naturalCollator()) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult result = collator->compare(toUnicode(a), toUnicode(b), status);
        // An equal result falls through to the byte comparison. "File" and "file" are equal to the
        // collator, then 46 < 66 gives -1.
        if (U_SUCCESS(status) && result != UCOL_EQUAL) {
            return result == UCOL_LESS ? -1 : 1;
        }
    }
    const int bytes = a.compare(b);
    return bytes < 0 ? -1 : bytes > 0 ? 1 : 0;
}

bool isWhitespaceOrNewline(char32_t c) {
    if ((c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029) {
        return true;
    }
    return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
}

std::string trimWhitespaceAndNewlines(std::string_view text) {
    const std::u16string units = toUtf16(text);
    std::size_t begin = 0;
    std::size_t end = units.size();
    // Only BMP characters are white space, so a unit test suffices.
    while (begin < end && isWhitespaceOrNewline(units[begin])) {
        ++begin;
    }
    while (end > begin && isWhitespaceOrNewline(units[end - 1])) {
        --end;
    }
    // If nothing was trimmed, valid text is returned as it came. Malformed text takes the
    // conversion below even then, so its bad bytes become U+FFFD.
    if (begin == 0 && end == units.size() && isValidUtf8(text)) {
        return std::string(text);
    }
    return toUtf8(std::u16string_view(units).substr(begin, end - begin));
}

std::size_t utf16Length(std::string_view text) {
    return toUtf16(text).size();
}

std::string standaloneMonthName(const std::string& localeId, int month) {
    if (month < 1 || month > 12) {
        return {};
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(icu::Locale(localeId.c_str()), status);
    if (U_FAILURE(status)) {
        return {};
    }
    int32_t count = 0;
    const icu::UnicodeString* names =
        symbols.getMonths(count, icu::DateFormatSymbols::STANDALONE, icu::DateFormatSymbols::WIDE);
    // ICU owns the array and sets its length, so the length is checked before month - 1 is used as
    // an index.
    if (names == nullptr || count < month) {
        return {};
    }
    return fromUnicode(names[month - 1]);
}

} // namespace plat
