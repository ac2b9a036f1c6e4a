/*
 * Compares optional texts and picks single UTF-16 units out of them. An absent text equals only
 * another absent one; in the other tests it gives false, nullopt or 0. The versions that take a
 * list try its members in order through the single-text version and stop at the first match, so an
 * empty list never matches.
 */
#include "foundation/textUtils.h"

#include "platform/core/utf.h"

namespace qv {

bool stringsAreEqual(const Text& a, const Text& b) {
    if (!a || !b) {
        return !a && !b;
    }
    return plat::canonicallyEqual(*a, *b);
}

bool stringsAreEqual(const Text& text, const std::vector<std::string>& candidates) {
    for (const std::string& candidate : candidates) {
        if (stringsAreEqual(text, Text(candidate))) {
            return true;
        }
    }
    return false;
}

// The length test comes first and counts UTF-16 units: an accented letter stored as one unit does
// not start with the same letter spelled as base plus combining mark, which takes two.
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

// Compares bytes, so the same accented letter in another spelling does not match. An empty suffix
// matches any present text.
bool stringEndsWith(const Text& text, const Text& suffix) {
    if (!text || !suffix || text->size() < suffix->size()) {
        return false;
    }
    return std::string_view(*text).ends_with(*suffix);
}

// List order decides: for "a.tar.gz" the list ".gz", ".tar.gz" gives ".gz".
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

// A character outside the basic plane takes two units, and this returns just the first of them,
// the high surrogate.
char16_t firstCharacter(const Text& text) {
    if (!text || text->empty()) {
        return 0;
    }
    return plat::toUtf16(*text).front();
}

char16_t secondCharacter(const Text& text) {
    if (!text) {
        return 0;
    }
    const std::u16string units = plat::toUtf16(*text);
    return units.size() < 2 ? char16_t{0} : units[1];
}

char16_t lastCharacter(const Text& text) {
    if (!text || text->empty()) {
        return 0;
    }
    return plat::toUtf16(*text).back();
}

} // namespace qv
