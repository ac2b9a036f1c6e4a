#pragma once

#include "platform/core/Value.h"

#include <string>

// Dates as the platform's localised date formatter writes them (ICU underneath).
namespace plat {

// The formatter's date styles, with the platform's numbering.
enum class DateStyle { kNone = 0, kShort = 1, kMedium = 2, kLong = 3, kFull = 4 };

// The locale dates are written in: the first of LC_ALL, LC_TIME and LANG that is set and not
// empty, without its codeset or modifier ("de_DE.UTF-8" -> "de_DE"); "C" and "POSIX" give
// "en_US_POSIX", and so does nothing set at all.
std::string dateLocaleId();

// The date alone (no time part) in the style, for the locale and the local time zone as TZ names
// it now. kNone gives the empty text; so does a locale or zone ICU cannot serve.
std::string formatDate(const Value::Date& date, DateStyle style, const std::string& localeId);

} // namespace plat
