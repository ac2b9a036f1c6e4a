#pragma once

#include <array>
#include <string>
#include <string_view>

namespace plat {

// What the workbook application takes from the process locale to show cells: separators from
// the numeric locale; month and day names, AM/PM and the short date from the time locale.
// "C" and "POSIX" show English with "." and ",".
struct FormatLocale {
    std::string decimal = ".";
    std::string group = ",";
    std::array<std::string, 12> months{};
    std::array<std::string, 12> monthsShort{};
    std::array<std::string, 7> days{}; // Sunday first
    std::array<std::string, 7> daysShort{};
    std::string am = "AM";
    std::string pm = "PM";
    std::string shortDate = "m/d/yyyy"; // a format code, always with a four-digit year

    // From LC_ALL, else LC_NUMERIC or LC_TIME, else LANG.
    static FormatLocale fromEnvironment();
    // Locale names as in the environment ("de_DE.UTF-8"); an empty name, "C" or "POSIX" is
    // English.
    static FormatLocale forLocales(std::string_view numeric, std::string_view time);
};

} // namespace plat
