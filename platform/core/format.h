#pragma once

#include "platform/core/FormatArg.h"

#include <span>
#include <string>
#include <string_view>

// The printf-style formatter for texts from the string tables: the C grammar (flags, width,
// precision, length modifiers, positional arguments "%2$@") plus "%@" for any object. It never
// trusts its arguments: a missing one, or one of the wrong kind, prints "(null)" for texts and
// objects and 0 for numbers; "%n" writes nothing. Output ignores the locale ("." always).
// Only formats the program owns belong here; a text from outside is shown, never formatted.
namespace plat {

std::string formatWithArgs(std::string_view format, std::span<const FormatArg> args);

template <class... Args>
std::string formatString(std::string_view format, const Args&... args) {
    if constexpr (sizeof...(Args) == 0) {
        return formatWithArgs(format, {});
    } else {
        const FormatArg list[] = {FormatArg(args)...};
        return formatWithArgs(format, list);
    }
}

// The shortest decimal text that reads back as the same double ("2.5", "1", "0.1").
std::string shortestDecimal(double d);

} // namespace plat
