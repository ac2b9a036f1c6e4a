#pragma once

#include "platform/core/Value.h"
#include "platform/core/dateFormat.h"

#include <optional>
#include <string>
#include <string_view>

// Dates as text for the user: the platform's localised formatter, date part only, in the locale
// of the environment (plat::dateLocaleId) and the local time zone.
namespace qv {

// The date (now when nil) in the style; the style none gives the empty text.
std::string dateString(plat::DateStyle style, const std::optional<plat::Value::Date>& date);
// Stores dateString of the date under the key, as setStringForKey stores a text.
void addDateString(const plat::Value& dict, std::string_view key,
                   const std::optional<plat::Value::Date>& date, plat::DateStyle style);

} // namespace qv
