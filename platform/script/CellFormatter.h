#pragma once

#include "platform/script/FormatLocale.h"

#include <optional>
#include <string>
#include <string_view>

namespace plat {

// The text a spreadsheet application shows for a cell: a number under a format code (built-in
// or custom: sections, conditions, digit, text, date, time and elapsed tokens, literals, colour
// and currency blocks) or a text under a format's text section. Numbers are rounded to 15
// significant digits, then half away from zero. Fractions show as General. Parsing of codes
// and values is locale-free; what is shown follows the FormatLocale.
class CellFormatter {
public:
    CellFormatter(FormatLocale locale, bool date1904);

    std::string general(double value) const;
    std::string number(double value, std::string_view code) const;
    std::string text(const std::string& value, std::string_view code) const;

    // The code of a built-in number format id; nullopt for General (id 0, fractions and ids
    // this application does not know).
    std::optional<std::string> builtInCode(int id) const;

    const FormatLocale& locale() const { return locale_; }
    bool date1904() const { return date1904_; }

private:
    FormatLocale locale_;
    bool date1904_;
};

} // namespace plat
