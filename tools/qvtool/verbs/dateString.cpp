// qvtool date-string STYLE [SECONDS-SINCE-1970]: a date (now without one) as the foundation
// writes it for the user, in the environment's locale and time zone.

#include "Verb.h"

#include "foundation/dateStrings.h"

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>

namespace {

// The match is exact and case-sensitive: "short" gives kShort, while "Short" gives nullopt and so
// the caller's error.
std::optional<plat::DateStyle> styleNamed(const std::string& name) {
    constexpr std::pair<const char*, plat::DateStyle> kStyles[] = {
        {"none", plat::DateStyle::kNone},     {"short", plat::DateStyle::kShort},
        {"medium", plat::DateStyle::kMedium}, {"long", plat::DateStyle::kLong},
        {"full", plat::DateStyle::kFull},
    };
    for (const auto& [styleName, style] : kStyles) {
        if (name == styleName) {
            return style;
        }
    }
    return std::nullopt;
}

int runDateString(std::span<const std::string> args) {
    if (args.empty() || args.size() > 2) {
        throw VerbError{"expects a STYLE and at most one SECONDS-SINCE-1970"};
    }
    const auto style = styleNamed(args[0]);
    if (!style) {
        throw VerbError{"the style is none, short, medium, long or full, not '" + args[0] + "'"};
    }
    // Stays empty when only STYLE is given; that is how dateString is told to use the present
    // moment. Text that is no number is an error and does not fall back to now.
    std::optional<plat::Value::Date> date;
    if (args.size() == 2) {
        const std::string& text = args[1];
        // A moment before 1970 such as "-86400" gets this far because main takes a dash followed
        // by a digit for an argument, not an option.
        const auto seconds = numberArgument<double>(text);
        if (!seconds) {
            throw VerbError{"'" + text + "' is no number of seconds"};
        }
        date = plat::Value::Date{*seconds};
    }
    std::puts(qv::dateString(*style, date).c_str());
    return 0;
}

// The usage names no dash option, so main turns away one such as "--utc" before runDateString
// starts.
const VerbRegistrar kDateString{{"date-string",
                                 "date-string none|short|medium|long|full [SECONDS-SINCE-1970]  "
                                 "print the date (now without one) in the style",
                                 runDateString}};

} // namespace
