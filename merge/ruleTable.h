#pragma once

#include "platform/core/Value.h"

#include <optional>
#include <string>
#include <string_view>

// The process-wide rule table that placeholder fills read: rule name to a dictionary with
// "contentOf" (the column whose value the rule maps) and "replacements" (column value to its
// text). Replaced as a whole between fills, empty until the first time; the model plug-in never
// fills it.
namespace qv {

extern plat::Value gRules;

// The value of a placeholder key through the rule of that name, for one record: the record's
// value of the rule's column, replaced by the rule's text for that value when it has one. A
// record without that column gives the empty text (not the replacement of the empty value).
// nullopt when no rule has that name. The caller looks the key up as a column first.
std::optional<std::string> ruleValueForKey(const plat::Value& record, std::string_view key);

} // namespace qv
