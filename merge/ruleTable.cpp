/*
 * Maps one column value of a record through a rule found by name in a shared table.
 */
#include "merge/ruleTable.h"

#include "foundation/dictRecords.h"

namespace qv {

plat::Value gRules = plat::Value::dictionary();

std::optional<std::string> ruleValueForKey(const plat::Value& record, std::string_view key) {
    const plat::Value rule = gRules.get(key);
    if (!rule.isDictionary()) {
        return std::nullopt;
    }
    const std::optional<std::string> column = stringForKey(rule, "contentOf", std::nullopt);
    const std::optional<std::string> raw =
        column ? stringForKey(record, *column, std::nullopt) : std::nullopt;
    if (!raw) {
        return std::string();
    }
    // The value is both the lookup key and the fallback, so one without a replacement comes back
    // unchanged.
    return stringForKey(rule.get("replacements"), *raw, raw);
}

} // namespace qv
