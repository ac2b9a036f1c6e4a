/*
 * Turns a date into localised text with ICU and picks the locale from the environment.
 * dateLocaleId yields an id that formatDate can take, but the two share no state, so a caller may
 * pass another locale. formatDate builds a new formatter per call, gives it the host's current
 * zone, then converts ICU's UTF-16 result to UTF-8.
 */
#include "platform/core/dateFormat.h"

#include <cstdlib>
#include <memory>
#include <string_view>

#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace plat {

namespace {

constexpr const char* kPosixLocale = "en_US_POSIX";

icu::DateFormat::EStyle icuStyle(DateStyle style) {
    switch (style) {
    case DateStyle::kShort:
        return icu::DateFormat::kShort;
    case DateStyle::kMedium:
        return icu::DateFormat::kMedium;
    case DateStyle::kLong:
        return icu::DateFormat::kLong;
    case DateStyle::kFull:
        return icu::DateFormat::kFull;
    case DateStyle::kNone:
        break;
    }
    return icu::DateFormat::kNone;
}

} // namespace

std::string dateLocaleId() {
    for (const char* variable : {"LC_ALL", "LC_TIME", "LANG"}) {
        const char* raw = std::getenv(variable);
        std::string_view value = raw != nullptr ? raw : "";
        if (value.empty()) {
            continue;
        }
        // With neither mark present the whole value is kept. "C.UTF-8" is cut to "C" and so gives
        // the POSIX locale below.
        value = value.substr(0, value.find_first_of(".@"));
        if (value.empty() || value == "C" || value == "POSIX") {
            return kPosixLocale;
        }
        return std::string(value);
    }
    return kPosixLocale;
}

std::string formatDate(const Value::Date& date, DateStyle style, const std::string& localeId) {
    if (style == DateStyle::kNone) {
        return {};
    }
    std::unique_ptr<icu::DateFormat> formatter(
        icu::DateFormat::createDateInstance(icuStyle(style), icu::Locale(localeId.c_str())));
    if (!formatter) {
        return {};
    }
    // Detected on every call: ICU's default zone is fixed at its first use, TZ may change since.
    formatter->adoptTimeZone(icu::TimeZone::detectHostTimeZone());
    icu::UnicodeString text;
    // ICU counts dates in milliseconds since 1970, so 86400 seconds go in as 86400000.
    formatter->format(date.secondsSince1970 * 1000.0, text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace plat
