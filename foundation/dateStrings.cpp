/*
 * Turns a date into text through the platform's formatter and stores such text in a record, taking
 * the current time when no date is given.
 */
#include "foundation/dateStrings.h"

#include "foundation/dictRecords.h"

#include <chrono>

namespace qv {

namespace {

plat::Value::Date now() {
    const auto since1970 = std::chrono::system_clock::now().time_since_epoch();
    // The double keeps the fraction of a second.
    return {std::chrono::duration<double>(since1970).count()};
}

} // namespace

std::string dateString(plat::DateStyle style, const std::optional<plat::Value::Date>& date) {
    return plat::formatDate(date.value_or(now()), style, plat::dateLocaleId());
}

void addDateString(const plat::Value& dict, std::string_view key,
                   const std::optional<plat::Value::Date>& date, plat::DateStyle style) {
    setStringForKey(dict, key, dateString(style, date));
}

} // namespace qv
