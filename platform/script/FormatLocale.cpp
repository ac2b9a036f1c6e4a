/*
 * Builds the separators, month and day names, AM/PM texts and short date code that formatting
 * needs, taking them from ICU. Locale names come from the caller or from environment variables,
 * and numbers and dates may follow different locales. Each name is reduced to an ICU locale, ICU
 * is queried, and the results are stored as UTF-8. Whatever ICU fails to supply keeps the value a
 * default-constructed FormatLocale has.
 */
#include "platform/script/FormatLocale.h"

#include <unicode/datefmt.h>
#include <unicode/dcfmtsym.h>
#include <unicode/dtfmtsym.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <cstdlib>
#include <memory>

namespace plat {

namespace {

// The first variable that is set and not empty wins, so LC_ALL overrides the category and LANG is
// the last resort. An empty result ends up as en_US in icuLocale.
std::string envLocale(const char* category) {
    for (const char* name : {"LC_ALL", category, "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return {};
}

// "de_DE.UTF-8@euro" -> "de_DE"; the C locale -> "en_US".
icu::Locale icuLocale(std::string_view name) {
    // The suffix is cut before the comparison, so "C.UTF-8" also counts as the C locale. With no
    // '.' or '@', find_first_of gives npos and the whole name is kept.
    std::string id(name.substr(0, name.find_first_of(".@")));
    if (id.empty() || id == "C" || id == "POSIX") {
        id = "en_US";
    }
    return icu::Locale(id.c_str());
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// An ICU date pattern as a format code: every year field is four digits.
std::string codeOfPattern(const icu::UnicodeString& pattern) {
    const std::string text = utf8(pattern);
    std::string code;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\'') {
            quoted = !quoted;
            code.push_back('"');
            continue;
        }
        if (quoted) {
            code.push_back(c);
            continue;
        }
        // Outside quotes a run of equal characters is one field, so its length picks the form:
        // "dd.MM.yy" gives "dd.mm.yyyy".
        std::size_t run = 1;
        while (i + run < text.size() && text[i + run] == c) {
            ++run;
        }
        if (c == 'y' || c == 'Y' || c == 'u') {
            code += "yyyy";
        } else if (c == 'M' || c == 'L') {
            code += std::string(run, 'm');
        } else if (c == 'd') {
            code += std::string(run, 'd');
        } else if (c == 'E' || c == 'G') {
            code += run > 3 ? "dddd" : "ddd";
        } else {
            code += std::string(run, c);
        }
        // The loop's own ++i steps over the last character of the run.
        i += run - 1;
    }
    // Quotes as written become literal blocks; an unbalanced one is closed.
    if (quoted) {
        code.push_back('"');
    }
    return code;
}

template <std::size_t N>
void copyNames(std::array<std::string, N>& into, const icu::UnicodeString* names, int32_t count,
               int32_t first) {
    for (std::size_t i = 0; i < N; ++i) {
        const auto at = static_cast<int32_t>(i) + first;
        // Entries ICU has no name for keep their old text. For weekdays, first is 1, so i = 6
        // reads names[7] and needs a count of at least 8.
        if (names != nullptr && at < count) {
            into[i] = utf8(names[at]);
        }
    }
}

} // namespace

FormatLocale FormatLocale::fromEnvironment() {
    return forLocales(envLocale("LC_NUMERIC"), envLocale("LC_TIME"));
}

FormatLocale FormatLocale::forLocales(std::string_view numeric, std::string_view time) {
    FormatLocale out;
    UErrorCode status = U_ZERO_ERROR;
    const icu::DecimalFormatSymbols symbols(icuLocale(numeric), status);
    if (U_SUCCESS(status)) {
        out.decimal = utf8(symbols.getSymbol(icu::DecimalFormatSymbols::kDecimalSeparatorSymbol));
        out.group = utf8(symbols.getSymbol(icu::DecimalFormatSymbols::kGroupingSeparatorSymbol));
    }
    const icu::Locale timeLocale = icuLocale(time);
    // ICU calls do nothing when handed a failed status, so an error from the number symbols must
    // not carry over to the dates.
    status = U_ZERO_ERROR;
    const icu::DateFormatSymbols dates(timeLocale, status);
    if (U_SUCCESS(status)) {
        // Each list with its own count: ICU sets the count as it returns the list.
        int32_t count = 0;
        const icu::UnicodeString* names =
            dates.getMonths(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::WIDE);
        copyNames(out.months, names, count, 0);
        names = dates.getMonths(count, icu::DateFormatSymbols::FORMAT,
                                icu::DateFormatSymbols::ABBREVIATED);
        copyNames(out.monthsShort, names, count, 0);
        // ICU counts weekdays from 1 (Sunday).
        names =
            dates.getWeekdays(count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::WIDE);
        copyNames(out.days, names, count, 1);
        names = dates.getWeekdays(count, icu::DateFormatSymbols::FORMAT,
                                  icu::DateFormatSymbols::ABBREVIATED);
        copyNames(out.daysShort, names, count, 1);
        const icu::UnicodeString* ampm = dates.getAmPmStrings(count);
        // Both texts are replaced together or not at all.
        if (ampm != nullptr && count >= 2) {
            out.am = utf8(ampm[0]);
            out.pm = utf8(ampm[1]);
        }
    }
    const std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kShort, timeLocale));
    // A null format also fails this cast, which leaves shortDate as it was.
    if (const auto* simple = dynamic_cast<const icu::SimpleDateFormat*>(format.get())) {
        icu::UnicodeString pattern;
        simple->toPattern(pattern);
        out.shortDate = codeOfPattern(pattern);
    }
    return out;
}

} // namespace plat
