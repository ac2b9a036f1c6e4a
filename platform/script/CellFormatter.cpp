/*
 * Turns cell values into display text by interpreting spreadsheet format codes such as
 * "#,##0.00;(#,##0.00)". A code is split at its semicolons and each section is parsed into tokens;
 * number() picks a section by condition or sign, and SectionRenderer prints it as a number or a
 * date. Numbers pass through Decimal, a string of at most 15 significant digits, so rounding works
 * on decimal digits and not on the binary value. The renderer calls back into general() for values
 * or sections it does not lay out itself. Nothing is cached: a code is parsed anew on each call.
 */
#include "platform/script/CellFormatter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace plat {

namespace {

// A non-negative decimal: 0.d1d2d3... times 10^point; no digits for zero.
struct Decimal {
    // After trimZeros there are no trailing zeros, and the first digit is not 0.
    std::string digits;
    // 12.5 is "125" with point 2, and 0.005 is "5" with point -2.
    int point = 0;
};

// Gives each value one form, so that callers can test for zero with digits.empty().
void trimZeros(Decimal& d) {
    while (!d.digits.empty() && d.digits.back() == '0') {
        d.digits.pop_back();
    }
    if (d.digits.empty()) {
        d.point = 0;
    }
}

// 15 significant digits: what the application keeps of a double.
Decimal toDecimal(double value) {
    Decimal d;
    // The sign is dropped here; callers write the minus themselves.
    value = std::fabs(value);
    if (value == 0 || !std::isfinite(value)) {
        return d;
    }
    char buffer[48];
    // One digit before the point and 14 after it: 1234.5 prints as 1.23450000000000e+03 and
    // becomes "12345" with point 4. Binary noise goes too: 0.1 + 0.2 becomes plain "3" with point
    // 0.
    const int n = std::snprintf(buffer, sizeof buffer, "%.14e", value);
    const std::string_view text(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    const std::size_t e = text.find('e');
    if (e == std::string_view::npos) {
        return d;
    }
    d.digits.push_back(text[0]);
    d.digits.append(text.substr(2, e - 2));
    int exponent = 0;
    const char* from = text.data() + e + 1;
    // from_chars accepts a leading minus but not a plus.
    if (*from == '+') {
        ++from;
    }
    std::from_chars(from, text.data() + text.size(), exponent);
    // One more than the printed exponent, because Decimal puts the point before the first digit.
    d.point = exponent + 1;
    trimZeros(d);
    return d;
}

// Rounded to `places` digits after the point, half away from zero.
Decimal roundTo(Decimal d, int places) {
    // The number of digits that survive: 12.345 to 2 places keeps 2 + 2 = 4, and the "5" after
    // them rounds it up to 12.35.
    const int keep = d.point + places;
    // The first digit lies beyond the one that decides the rounding, so the result is zero: 0.05
    // to 0 places. With keep 0 the first digit decides, and 0.5 becomes 1.
    if (keep < 0) {
        return {};
    }
    if (static_cast<std::size_t>(keep) >= d.digits.size()) {
        return d;
    }
    const bool up = d.digits[static_cast<std::size_t>(keep)] >= '5';
    d.digits.resize(static_cast<std::size_t>(keep));
    if (up) {
        int i = keep - 1;
        // Carries through nines. 9.99 to 1 place keeps "99", turns it into "00" and puts a 1 in
        // front, which also moves the point: 10.
        while (i >= 0 && d.digits[static_cast<std::size_t>(i)] == '9') {
            d.digits[static_cast<std::size_t>(i)] = '0';
            --i;
        }
        if (i < 0) {
            d.digits.insert(d.digits.begin(), '1');
            ++d.point;
        } else {
            ++d.digits[static_cast<std::size_t>(i)];
        }
    }
    trimZeros(d);
    return d;
}

// Empty for values below 1, which leaves it to the caller whether a 0 is shown.
std::string integerDigits(const Decimal& d) {
    if (d.point <= 0 || d.digits.empty()) {
        return {};
    }
    std::string out = d.digits.substr(
        0, std::min<std::size_t>(d.digits.size(), static_cast<std::size_t>(d.point)));
    // Puts back zeros that trimming removed: "12" with point 4 is 1200.
    out.resize(static_cast<std::size_t>(d.point), '0');
    return out;
}

std::string fractionDigits(const Decimal& d, int places) {
    std::string out;
    for (int i = 0; i < places; ++i) {
        // A negative index is a zero between the point and the first digit: 0.05 to 3 places reads
        // indexes -1, 0, 1 and gives "050".
        const int at = d.point + i;
        out.push_back(at >= 0 && static_cast<std::size_t>(at) < d.digits.size()
                          ? d.digits[static_cast<std::size_t>(at)]
                          : '0');
    }
    return out;
}

// Changes ASCII letters alone, whatever the C locale, so bytes of UTF-8 text pass through
// unharmed.
char lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (lower(text[i]) != lower(prefix[i])) {
            return false;
        }
    }
    return true;
}

// One element of a parsed section. Date letters come as runs, with their number in `count`; digit
// placeholders come one token each. An "m" run starts as kMonth and may become kMinute at the end
// of parseSection.
struct Token {
    enum class Kind {
        kLiteral,
        kDigit,
        kPoint,
        kComma,
        kPercent,
        kExponent,
        kText,
        kYear,
        kMonth,
        kMinute,
        kDay,
        kHour,
        kSecond,
        kFractionSecond,
        kAmPm,
        kElapsedHours,
        kElapsedMinutes,
        kElapsedSeconds,
        kGeneral,
    };
    Kind kind;
    std::string text; // literal text; the digit character; the exponent sign
    // For date letters the run length, for kAmPm 2 or 1 for the long or short form, for
    // kFractionSecond the decimals shown.
    int count = 1;
};

struct Section {
    std::vector<Token> tokens;
    // Set only when the operand could be read, so a section with a broken condition counts as
    // having none.
    bool hasCondition = false;
    std::string op;
    double operand = 0;
    // Set by the first date or time token, and also changes how a later "." is read.
    bool isDate = false;
    bool hasText = false;
    // A slash after a digit placeholder; such a section is shown through general().
    bool fraction = false;
};

// Compares the signed, unrounded value. "=" has no branch of its own and ends at the last line.
bool matches(const Section& s, double v) {
    if (s.op == "<") {
        return v < s.operand;
    }
    if (s.op == "<=") {
        return v <= s.operand;
    }
    if (s.op == ">") {
        return v > s.operand;
    }
    if (s.op == ">=") {
        return v >= s.operand;
    }
    if (s.op == "<>") {
        return v != s.operand;
    }
    return v == s.operand;
}

// Splits at semicolons that are not in quotes, in brackets or escaped: `0;"a;b"` has two sections.
// There is at least one result, even for an empty code, and a trailing semicolon adds an empty
// section, which prints nothing. The views point into `code` and must not outlive it.
std::vector<std::string_view> splitSections(std::string_view code) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    bool quoted = false;
    bool bracket = false;
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char c = code[i];
        if (quoted) {
            quoted = c != '"';
        } else if (bracket) {
            bracket = c != ']';
        } else if (c == '"') {
            quoted = true;
        } else if (c == '[') {
            bracket = true;
        } else if (c == '\\' || c == '_' || c == '*') {
            // Skips the character that belongs to this mark, so an escaped semicolon does not
            // split.
            ++i;
        } else if (c == ';') {
            out.push_back(code.substr(start, i - start));
            start = i + 1;
        }
    }
    out.push_back(code.substr(start));
    return out;
}

void bracketBlock(std::string_view inner, Section& s) {
    if (inner.empty()) {
        return;
    }
    const char first = lower(inner.front());
    // "$kr-41D" yields "kr", and "$-409" has no symbol and adds nothing. Without a "-", the length
    // npos - 1 is clipped by substr to the rest of the block.
    if (first == '$') {
        // A currency block: the symbol before its locale id.
        const std::string_view symbol = inner.substr(1, inner.find('-') - 1);
        if (!symbol.empty()) {
            s.tokens.push_back({Token::Kind::kLiteral, std::string(symbol)});
        }
        return;
    }
    if (first == 'h' || first == 'm' || first == 's') {
        // The letters must all be the same, so that a colour such as "Magenta" is not taken for
        // minutes.
        const bool same =
            std::all_of(inner.begin(), inner.end(), [first](char c) { return lower(c) == first; });
        if (same) {
            const Token::Kind kind = first == 'h'   ? Token::Kind::kElapsedHours
                                     : first == 'm' ? Token::Kind::kElapsedMinutes
                                                    : Token::Kind::kElapsedSeconds;
            s.tokens.push_back({kind, {}, static_cast<int>(inner.size())});
            s.isDate = true;
        }
        return;
    }
    // ">=100" gives the operator ">=" and the operand 100. from_chars reads the number with a "."
    // whatever the locale.
    if (first == '<' || first == '>' || first == '=') {
        std::size_t n = 1;
        if (inner.size() > 1 && (inner[1] == '=' || inner[1] == '>')) {
            n = 2;
        }
        s.op = std::string(inner.substr(0, n));
        const std::string_view number = inner.substr(n);
        const auto [ptr, ec] =
            std::from_chars(number.data(), number.data() + number.size(), s.operand);
        s.hasCondition = ec == std::errc();
        return;
    }
    // Colours and anything else unknown show nothing.
}

// Reads a section from left to right into tokens, then settles which "m" runs are minutes.
// Branches that take more than one character move `i` to the last one, and the loop steps past it.
// Characters without a meaning become literal text.
Section parseSection(std::string_view body) {
    Section s;
    // Joins neighbouring literals into one token.
    auto literal = [&s](std::string text) {
        if (!s.tokens.empty() && s.tokens.back().kind == Token::Kind::kLiteral) {
            s.tokens.back().text += text;
        } else {
            s.tokens.push_back({Token::Kind::kLiteral, std::move(text)});
        }
    };
    bool haveDigit = false;
    for (std::size_t i = 0; i < body.size(); ++i) {
        const char c = body[i];
        const char lc = lower(c);
        auto run = [&](char of) {
            std::size_t n = 1;
            while (i + n < body.size() && lower(body[i + n]) == of) {
                ++n;
            }
            return n;
        };
        if (c == '"') {
            const std::size_t end = body.find('"', i + 1);
            // A missing closing quote makes the rest of the section literal.
            const std::size_t stop = end == std::string_view::npos ? body.size() : end;
            literal(std::string(body.substr(i + 1, stop - i - 1)));
            i = stop;
        } else if (c == '\\') {
            if (i + 1 < body.size()) {
                literal(std::string(1, body[++i]));
            }
        } else if (c == '_') {
            // The character after "_" stands for a gap of its width, shown here as one space.
            ++i;
            literal(" ");
        } else if (c == '*') {
            // The fill character after "*" is dropped, as plain text has no width to fill.
            ++i;
        } else if (c == '[') {
            const std::size_t end = body.find(']', i);
            const std::size_t stop = end == std::string_view::npos ? body.size() : end;
            bracketBlock(body.substr(i + 1, stop - i - 1), s);
            i = stop;
        } else if (c == '0' || c == '#' || c == '?') {
            s.tokens.push_back({Token::Kind::kDigit, std::string(1, c)});
            haveDigit = true;
        } else if (c == '.') {
            // After a date token, ".00" means fractions of a second: "ss.00" gives count 2. More
            // than three zeros are consumed but count as 3. Elsewhere the point is an ordinary
            // token.
            if (s.isDate && i + 1 < body.size() && body[i + 1] == '0') {
                std::size_t zeros = 0;
                while (i + 1 + zeros < body.size() && body[i + 1 + zeros] == '0') {
                    ++zeros;
                }
                s.tokens.push_back({Token::Kind::kFractionSecond,
                                    {},
                                    static_cast<int>(std::min<std::size_t>(zeros, 3))});
                i += zeros;
            } else {
                s.tokens.push_back({Token::Kind::kPoint, {}});
            }
        } else if (c == ',') {
            s.tokens.push_back({Token::Kind::kComma, {}});
        } else if (c == '%') {
            s.tokens.push_back({Token::Kind::kPercent, {}});
        } else if (lc == 'e' && i + 1 < body.size() && (body[i + 1] == '+' || body[i + 1] == '-')) {
            s.tokens.push_back({Token::Kind::kExponent, std::string(1, body[i + 1])});
            ++i;
        } else if (c == '@') {
            s.tokens.push_back({Token::Kind::kText, {}});
            s.hasText = true;
        } else if (startsWithNoCase(body.substr(i), "am/pm")) {
            // Matched before the single date letters, because the "m" of "am/pm" would otherwise
            // start a month. The loop's own step covers the fifth character.
            s.tokens.push_back({Token::Kind::kAmPm, {}, 2});
            s.isDate = true;
            i += 4;
        } else if (startsWithNoCase(body.substr(i), "a/p")) {
            s.tokens.push_back({Token::Kind::kAmPm, {}, 1});
            s.isDate = true;
            i += 2;
        } else if (startsWithNoCase(body.substr(i), "general")) {
            s.tokens.push_back({Token::Kind::kGeneral, {}});
            i += 6;
        } else if (lc == 'y' || lc == 'm' || lc == 'd' || lc == 'h' || lc == 's') {
            const std::size_t n = run(lc);
            const Token::Kind kind = lc == 'y'   ? Token::Kind::kYear
                                     : lc == 'm' ? Token::Kind::kMonth
                                     : lc == 'd' ? Token::Kind::kDay
                                     : lc == 'h' ? Token::Kind::kHour
                                                 : Token::Kind::kSecond;
            s.tokens.push_back({kind, {}, static_cast<int>(n)});
            s.isDate = true;
            i += n - 1;
        } else if (c == '/' && haveDigit) {
            // Needs a digit placeholder before it, so "# ?/?" is a fraction while the slashes of
            // "d/m/yyyy" are plain text.
            s.fraction = true;
            literal("/");
        } else {
            literal(std::string(1, c));
        }
    }
    // "m" next to hours or seconds counts minutes.
    for (std::size_t i = 0; i < s.tokens.size(); ++i) {
        Token& t = s.tokens[i];
        // Runs of three or more stand for a month's name and cannot be minutes.
        if (t.kind != Token::Kind::kMonth || t.count > 2) {
            continue;
        }
        bool minute = false;
        // Looks at the nearest token on the left that is not literal: the "mm" of "h:mm" follows
        // an hour and becomes minutes, that of "yyyy-mm-dd" does not.
        for (std::size_t j = i; j-- > 0;) {
            const Token::Kind k = s.tokens[j].kind;
            if (k == Token::Kind::kLiteral) {
                continue;
            }
            minute = k == Token::Kind::kHour || k == Token::Kind::kElapsedHours;
            break;
        }
        // Otherwise the nearest such token on the right decides, which makes the "mm" of "mm:ss"
        // minutes.
        for (std::size_t j = i + 1; !minute && j < s.tokens.size(); ++j) {
            const Token::Kind k = s.tokens[j].kind;
            if (k == Token::Kind::kLiteral) {
                continue;
            }
            minute = k == Token::Kind::kSecond || k == Token::Kind::kElapsedSeconds;
            break;
        }
        if (minute) {
            t.kind = Token::Kind::kMinute;
        }
    }
    return s;
}

// Adds zeros but does not cut: 7 at width 2 is "07", 123 stays "123". Callers pass values that are
// not negative, since the zeros would go before a minus.
std::string padded(std::int64_t value, int width) {
    std::string text = std::to_string(value);
    if (static_cast<int>(text.size()) < width) {
        text.insert(0, static_cast<std::size_t>(width) - text.size(), '0');
    }
    return text;
}

struct CivilDate {
    std::int64_t year;
    int month;
    int day;
};

// Days since 1970-01-01 to a proleptic Gregorian date.
CivilDate civilFromDays(std::int64_t z) {
    // Moves day 0 to 0000-03-01. With years starting in March, the leap day is the last day of a
    // year and needs no special case.
    z += 719468;
    // An era is 400 years, or 146,097 days. The adjustment makes the division round down for
    // negative days.
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // The year within the era, 0 to 399, after taking out leap days. For 1970-01-01, z is 719,468,
    // the era 4, doe 135,080 and yoe 369.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0. In the same example doy is 306, so mp is 10 and the date is
    // day 1 of month 1.
    const std::int64_t mp = (5 * doy + 2) / 153;
    const auto d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const auto m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the next calendar year: 369 + 1600 + 1 = 1970.
    return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

// Day 0 lies two days before 1900-01-01 because the 1900 system counts a 29 February 1900. From
// day 61, 1900-03-01, adding the serial to this gives the true date.
constexpr std::int64_t kDays1899_12_30 = -25569; // days from 1970-01-01
constexpr std::int64_t kDays1904_01_01 = -24107;

} // namespace

CellFormatter::CellFormatter(FormatLocale locale, bool date1904)
    : locale_(std::move(locale)), date1904_(date1904) {}

// Shows a value without a code, with up to 15 significant digits: plain notation from 1e-9 up to
// 1e15, an exponent outside that range.
std::string CellFormatter::general(double value) const {
    if (!std::isfinite(value)) {
        return "#NUM!";
    }
    const Decimal d = toDecimal(value);
    if (d.digits.empty()) {
        return "0";
    }
    std::string out = value < 0 ? "-" : "";
    const double magnitude = std::fabs(value);
    if (magnitude >= 1e-9 && magnitude < 1e15) {
        const std::string whole = integerDigits(d);
        out += whole.empty() ? "0" : whole;
        // Digits left after the point: 1234.5 has 5 - 4 = 1. For 0.00012, "12" with point -3 needs
        // 5 places, which gives "00012".
        const int places = static_cast<int>(d.digits.size()) - d.point;
        if (places > 0) {
            out += locale_.decimal + fractionDigits(d, places);
        }
        return out;
    }
    // 1.5e20 is "15" with point 21 and prints as 1.5E+20, using the locale's decimal mark.
    out.push_back(d.digits[0]);
    if (d.digits.size() > 1) {
        out += locale_.decimal + d.digits.substr(1);
    }
    const int exponent = d.point - 1;
    out += exponent < 0 ? "E-" : "E+";
    out += padded(std::abs(exponent), 2);
    return out;
}

// Maps a built-in format id to its code. No value means that there is no code for the id here, so
// the caller has to choose another way to show the number.
std::optional<std::string> CellFormatter::builtInCode(int id) const {
    switch (id) {
    case 1:
        return "0";
    case 2:
        return "0.00";
    case 3:
        return "#,##0";
    case 4:
        return "#,##0.00";
    case 9:
        return "0%";
    case 10:
        return "0.00%";
    case 11:
        return "0.00E+00";
    case 14:
        // Ids 14 and 22 follow the locale's short date; the others are fixed text.
        return locale_.shortDate;
    case 15:
        return "d-mmm-yy";
    case 16:
        return "d-mmm";
    case 17:
        return "mmm-yy";
    case 18:
        return "h:mm AM/PM";
    case 19:
        return "h:mm:ss AM/PM";
    case 20:
        return "h:mm";
    case 21:
        return "h:mm:ss";
    case 22:
        return locale_.shortDate + " h:mm";
    case 37:
        return "#,##0 ;(#,##0)";
    case 38:
        return "#,##0 ;[Red](#,##0)";
    case 39:
        return "#,##0.00;(#,##0.00)";
    case 40:
        return "#,##0.00;[Red](#,##0.00)";
    case 45:
        return "mm:ss";
    case 46:
        return "[h]:mm:ss";
    case 47:
        return "mmss.0";
    case 48:
        return "##0.0E+0";
    case 49:
        return "@";
    default:
        return std::nullopt; // General, the fractions 12 and 13, unknown ids
    }
}

namespace {

// Prints one parsed section. It keeps references to the formatter and its locale, so it must not
// outlive them; number() builds one for a single call.
class SectionRenderer {
public:
    SectionRenderer(const FormatLocale& locale, bool date1904, const CellFormatter& general)
        : locale_(locale), date1904_(date1904), general_(general) {}

    // A fraction is tested first, so a section that is also a date goes to general(). `showMinus`
    // matters to digits() alone, as general() writes its own minus.
    std::string number(const Section& s, double value, bool showMinus) const {
        if (s.fraction) {
            return general_.general(value);
        }
        if (s.isDate) {
            return date(s, value);
        }
        return digits(s, value, showMinus);
    }

private:
    // Goes over the tokens twice, first to count placeholders, percent signs and commas, then to
    // print. The counts are needed up front: they set the scaling and rounding, and the first
    // integer placeholder must know how many follow it.
    std::string digits(const Section& s, double value, bool showMinus) const {
        int intCount = 0;
        int fracCount = 0;
        int expCount = 0;
        int percent = 0;
        bool afterPoint = false;
        bool afterExp = false;
        bool grouping = false;
        bool engineering = false;
        int scaleCommas = 0;
        bool haveGeneral = false;
        for (std::size_t i = 0; i < s.tokens.size(); ++i) {
            const Token& t = s.tokens[i];
            switch (t.kind) {
            case Token::Kind::kDigit:
                if (afterExp) {
                    ++expCount;
                } else if (afterPoint) {
                    ++fracCount;
                } else {
                    ++intCount;
                    // A "#" among the integer placeholders makes an exponent move in steps of
                    // their number, as in "##0.0E+0".
                    engineering = engineering || t.text == "#";
                }
                break;
            case Token::Kind::kPoint:
                afterPoint = true;
                break;
            case Token::Kind::kExponent:
                afterExp = true;
                break;
            case Token::Kind::kPercent:
                ++percent;
                break;
            case Token::Kind::kGeneral:
                haveGeneral = true;
                break;
            case Token::Kind::kComma: {
                // Between digit placeholders it groups; after the last one it scales.
                bool digitBefore = false;
                bool digitAfter = false;
                for (std::size_t j = 0; j < i; ++j) {
                    digitBefore = digitBefore || s.tokens[j].kind == Token::Kind::kDigit;
                }
                for (std::size_t j = i + 1; j < s.tokens.size(); ++j) {
                    const Token::Kind k = s.tokens[j].kind;
                    // Digits after the point do not count as following the comma: the one in
                    // "#,##0" groups, those in "0.0,," scale.
                    if (k == Token::Kind::kPoint || k == Token::Kind::kExponent) {
                        break;
                    }
                    digitAfter = digitAfter || k == Token::Kind::kDigit;
                }
                if (digitBefore && digitAfter && !afterPoint) {
                    grouping = true;
                } else if (digitBefore) {
                    ++scaleCommas;
                }
                break;
            }
            default:
                break;
            }
        }
        double v = std::fabs(value);
        for (int i = 0; i < percent; ++i) {
            // Scaling comes before rounding, so 0.125 in "0.0%" is rounded as 12.5. Each scaling
            // comma divides by 1000: 12345678 in "0.0,," shows 12.3.
            v *= 100;
        }
        for (int i = 0; i < scaleCommas; ++i) {
            v /= 1000;
        }
        if (haveGeneral && intCount == 0) {
            std::string out = showMinus && value < 0 ? "-" : "";
            for (const Token& t : s.tokens) {
                if (t.kind == Token::Kind::kLiteral) {
                    out += t.text;
                } else if (t.kind == Token::Kind::kGeneral) {
                    out += general_.general(v);
                }
            }
            return out;
        }
        Decimal d = toDecimal(v);
        int exponent = 0;
        if (afterExp) {
            // "##0.0E+0" has step 3 and "00.0E+0" has step 1 with two leading digits.
            const int step = engineering && intCount > 1 ? intCount : 1;
            const int lead = engineering ? 1 : std::max(intCount, 1);
            auto place = [&](const Decimal& from) {
                int e = from.digits.empty() ? 0 : from.point - lead;
                if (step > 1) {
                    // Rounds down to a multiple of the step, for negative exponents too, where
                    // integer division would round up. 12345 gets 3 and shows as 12.3E+3; 0.012
                    // gets -3 and shows as 12.0E-3.
                    e = static_cast<int>(std::floor(static_cast<double>(from.point - 1) / step)) *
                        step;
                }
                Decimal m = from;
                m.point -= e;
                return std::make_pair(e, roundTo(m, fracCount));
            };
            auto [e, m] = place(d);
            if (!m.digits.empty() && !d.digits.empty()) {
                // Rounding may carry into one more leading digit: 9.999E+00 -> 1.00E+01.
                const int limit = step > 1 ? step : lead;
                // In steps of three, 999.96 rounds to 1000.0, which has four integer digits where
                // three are allowed. The exponent moves on by 3 and the result is 1.0E+3.
                if (m.point > limit) {
                    Decimal again = m;
                    again.point -= step;
                    e += step;
                    m = roundTo(again, fracCount);
                }
            }
            exponent = e;
            d = m;
        } else {
            d = roundTo(d, fracCount);
        }
        const std::string whole = integerDigits(d);
        const std::string fraction = fractionDigits(d, fracCount);
        // Judged after rounding, so -0.001 in "0.00" shows no minus.
        const bool zero = d.digits.empty();

        std::string out = showMinus && value < 0 && !zero ? "-" : "";
        int intIndex = 0;
        int fracIndex = 0;
        int expIndex = 0;
        // The flags served the counting pass and start again for printing.
        afterExp = false;
        afterPoint = false;
        std::size_t lastNonZero = fraction.find_last_not_of('0');
        for (const Token& t : s.tokens) {
            switch (t.kind) {
            case Token::Kind::kLiteral:
                out += t.text;
                break;
            case Token::Kind::kDigit:
                if (afterExp) {
                    // The first exponent placeholder prints the whole exponent, padded to their
                    // number; the rest print nothing.
                    if (expIndex == 0) {
                        out += padded(std::abs(exponent), expCount);
                    }
                    ++expIndex;
                } else if (afterPoint) {
                    const auto at = static_cast<std::size_t>(fracIndex);
                    // Digits up to the last non-zero one are shown whatever the placeholder. After
                    // it, "0" prints a zero, "?" a space and "#" nothing, so 1.5 in "0.0##" stays
                    // 1.5.
                    if (lastNonZero != std::string::npos && at <= lastNonZero) {
                        out.push_back(fraction[at]);
                    } else if (t.text == "0") {
                        out.push_back('0');
                    } else if (t.text == "?") {
                        out.push_back(' ');
                    }
                    ++fracIndex;
                } else {
                    integerPlaceholder(out, t.text[0], intIndex, intCount, whole, grouping);
                    ++intIndex;
                }
                break;
            case Token::Kind::kPoint:
                afterPoint = true;
                out += locale_.decimal;
                break;
            case Token::Kind::kPercent:
                out.push_back('%');
                break;
            case Token::Kind::kExponent:
                afterExp = true;
                out.push_back('E');
                // "E+" shows either sign, "E-" just a minus.
                if (exponent < 0) {
                    out.push_back('-');
                } else if (t.text == "+") {
                    out.push_back('+');
                }
                break;
            case Token::Kind::kGeneral:
                out += general_.general(v);
                break;
            default:
                break;
            }
        }
        return out;
    }

    // Placeholder `index` of `count` stands for the digit at position count - 1 - index from
    // the right; the first one also takes every digit beyond the placeholders.
    void integerPlaceholder(std::string& out, char kind, int index, int count,
                            const std::string& whole, bool grouping) const {
        const int len = static_cast<int>(whole.size());
        const int position = count - 1 - index;
        auto emit = [&](int k) {
            if (k < len) {
                // `k` counts from the right, with 0 for the units. Where the number has no digit,
                // "0" prints a zero, "?" a space and "#" nothing: 0.5 is ".5" in "#.0".
                out.push_back(whole[static_cast<std::size_t>(len - 1 - k)]);
            } else if (kind == '0') {
                out.push_back('0');
            } else if (kind == '?') {
                out.push_back(' ');
                return;
            } else {
                return;
            }
            // The separator follows a digit that has a multiple of three digits after it. In
            // 1234567 these are the 1 at k = 6 and the 4 at k = 3: 1,234,567. Padding zeros count,
            // so 5 in "0,000" is 0,005.
            if (grouping && k > 0 && k % 3 == 0) {
                out += locale_.group;
            }
        };
        if (index == 0) {
            for (int k = len - 1; k > position; --k) {
                emit(k);
            }
        }
        emit(position);
    }

    // Treats the value as days, with the time as the fraction of a day, and splits it into fields
    // before printing any token. Negative values have no date and go to general().
    std::string date(const Section& s, double value) const {
        if (value < 0) {
            return general_.general(value);
        }
        int places = 0;
        bool twelveHour = false;
        for (const Token& t : s.tokens) {
            if (t.kind == Token::Kind::kFractionSecond) {
                // The finest fraction in the section sets the unit for the whole value.
                places = std::max(places, t.count);
            }
            twelveHour = twelveHour || t.kind == Token::Kind::kAmPm;
        }
        std::int64_t scale = 1;
        for (int i = 0; i < places; ++i) {
            scale *= 10;
        }
        // Rounding once, to the smallest unit shown, lets a carry reach minutes, hours and the
        // date. In "h:mm:ss", 0.999999 is 86399.9136 seconds, which becomes 86400 and shows as
        // 0:00:00 of the next day.
        const double units = toRounded(value * 86400.0 * static_cast<double>(scale));
        // Below this bound a double holds integers exactly and the conversion to 64 bits cannot
        // overflow.
        if (units > 9.0e15) {
            return general_.general(value);
        }
        const auto total = static_cast<std::int64_t>(units);
        const std::int64_t perDay = 86400 * scale;
        const std::int64_t days = total / perDay;
        const std::int64_t inDay = total % perDay;
        const std::int64_t seconds = inDay / scale;
        const std::int64_t sub = inDay % scale;
        const std::int64_t hour = seconds / 3600;
        const std::int64_t minute = seconds / 60 % 60;
        const std::int64_t second = seconds % 60;

        CivilDate date{};
        int weekday = 0;
        if (date1904_) {
            date = civilFromDays(kDays1904_01_01 + days);
            // Day 0, 1904-01-01, was a Friday, index 5 when Sunday is 0.
            weekday = static_cast<int>((days + 5) % 7);
        } else {
            // The 1900 system counts 1900-02-29 as day 60, and day 0 as 1900-01-00.
            if (days == 60) {
                date = {1900, 2, 29};
            } else if (days == 0) {
                date = {1900, 1, 0};
            } else {
                // Days before the counted 29 February need one more: day 1 becomes 1900-01-01.
                date = civilFromDays(kDays1899_12_30 + days + (days < 60 ? 1 : 0));
            }
            // Day 61, 1900-03-01, gives 67 % 7 = 4, a Thursday.
            weekday = static_cast<int>((days + 6) % 7);
        }

        std::string out;
        for (const Token& t : s.tokens) {
            switch (t.kind) {
            case Token::Kind::kLiteral:
                out += t.text;
                break;
            case Token::Kind::kYear:
                out += t.count <= 2 ? padded(date.year % 100, 2) : padded(date.year, 4);
                break;
            case Token::Kind::kMonth:
                if (t.count <= 2) {
                    // The run length is the width: month 5 is "5" for "m" and "05" for "mm".
                    out += padded(date.month, t.count);
                } else if (t.count == 3) {
                    out += locale_.monthsShort[static_cast<std::size_t>(date.month - 1)];
                } else if (t.count == 4) {
                    out += locale_.months[static_cast<std::size_t>(date.month - 1)];
                } else {
                    out += locale_.months[static_cast<std::size_t>(date.month - 1)].substr(0, 1);
                }
                break;
            case Token::Kind::kDay:
                if (t.count <= 2) {
                    out += padded(date.day, t.count);
                } else if (t.count == 3) {
                    out += locale_.daysShort[static_cast<std::size_t>(weekday)];
                } else {
                    out += locale_.days[static_cast<std::size_t>(weekday)];
                }
                break;
            case Token::Kind::kHour: {
                std::int64_t h = hour;
                if (twelveHour) {
                    // Midnight and noon both show 12, and 13 shows 1. An AM/PM mark anywhere in
                    // the section switches this on, even after the hour.
                    h = hour % 12 == 0 ? 12 : hour % 12;
                }
                out += padded(h, std::min(t.count, 2));
                break;
            }
            case Token::Kind::kMinute:
                out += padded(minute, std::min(t.count, 2));
                break;
            case Token::Kind::kSecond:
                out += padded(second, std::min(t.count, 2));
                break;
            case Token::Kind::kFractionSecond:
                // `sub` is counted in the finest unit, so it is padded to that width first and a
                // shorter token takes its leading digits. With two places, 7 is "07".
                out += locale_.decimal +
                       padded(sub, places).substr(0, static_cast<std::size_t>(t.count));
                break;
            case Token::Kind::kAmPm:
                if (t.count == 1) {
                    out += hour < 12 ? "A" : "P";
                } else {
                    out += hour < 12 ? locale_.am : locale_.pm;
                }
                break;
            case Token::Kind::kElapsedHours:
                // Elapsed units count from the whole value, not from the current day: 1.5 in
                // "[h]:mm" shows 36:00.
                out += padded(total / (3600 * scale), t.count);
                break;
            case Token::Kind::kElapsedMinutes:
                out += padded(total / (60 * scale), t.count);
                break;
            case Token::Kind::kElapsedSeconds:
                out += padded(total / scale, t.count);
                break;
            case Token::Kind::kGeneral:
                out += general_.general(value);
                break;
            // Number marks in a date code are plain characters ("mmmm d, yyyy", "dd.mm.yyyy").
            case Token::Kind::kPoint:
                out.push_back('.');
                break;
            case Token::Kind::kComma:
                out.push_back(',');
                break;
            case Token::Kind::kPercent:
                out.push_back('%');
                break;
            case Token::Kind::kDigit:
                out += t.text;
                break;
            default:
                break;
            }
        }
        return out;
    }

    // 15 significant digits first, then half away from zero.
    static double toRounded(double value) {
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%.14e", value);
        double kept = value;
        // Reading the shortened text back removes noise from the multiplication:
        // 12.499999999999999 becomes 12.5 and then rounds to 13.
        std::from_chars(buffer, buffer + std::char_traits<char>::length(buffer), kept);
        return std::round(kept);
    }

    const FormatLocale& locale_;
    bool date1904_;
    const CellFormatter& general_;
};

} // namespace

// Chooses the section for a value, by the conditions if a numeric section has one and by sign
// otherwise, and leaves the printing to SectionRenderer. Infinities and NaN are answered first,
// because toDecimal would turn them into zero.
std::string CellFormatter::number(double value, std::string_view code) const {
    if (!std::isfinite(value)) {
        return "#NUM!";
    }
    std::vector<Section> sections;
    for (const std::string_view body : splitSections(code)) {
        sections.push_back(parseSection(body));
    }
    // A text section (the fourth, or one holding "@") is not for numbers.
    std::vector<std::size_t> numeric;
    // At most three sections serve numbers. A lone section stays in the list even if it holds "@".
    for (std::size_t i = 0; i < sections.size() && numeric.size() < 3; ++i) {
        if (!(i == 3 ||
              (sections[i].hasText && sections.size() > 1 && i == sections.size() - 1 && i > 0))) {
            numeric.push_back(i);
        }
    }
    if (numeric.empty()) {
        return general(value);
    }
    const bool conditional = std::any_of(numeric.begin(), numeric.end(),
                                         [&](std::size_t i) { return sections[i].hasCondition; });
    std::size_t chosen = numeric.front();
    bool showMinus = true;
    if (conditional) {
        bool found = false;
        // The first section that accepts the value wins, and one without a condition accepts
        // anything. In "[>=100]0.0;0", 250 takes the first and 50 the second.
        for (std::size_t n = 0; n < numeric.size() && !found; ++n) {
            const Section& s = sections[numeric[n]];
            if (!s.hasCondition || matches(s, value)) {
                chosen = numeric[n];
                found = true;
                // The first section keeps the minus. A later one drops it if it has a condition of
                // its own or if there are just two numeric sections.
                showMinus = n == 0 || !s.hasCondition;
                if (n > 0 && !s.hasCondition && numeric.size() == 2) {
                    showMinus = false;
                }
            }
        }
        if (!found) {
            return general(value);
        }
    } else if (value < 0 && numeric.size() >= 2) {
        // The second section brings its own marks for negative values: -5 in "0;(0)" shows "(5)".
        chosen = numeric[1];
        showMinus = false;
    } else if (value == 0 && numeric.size() >= 3) {
        // The choice looks at the unrounded value, so 0.001 in a code with three sections still
        // uses the first.
        chosen = numeric[2];
    }
    const SectionRenderer renderer(locale_, date1904_, *this);
    return renderer.number(sections[chosen], value, showMinus);
}

// Text uses the fourth section, or the sole section if it holds "@"; with any other code the value
// comes back unchanged.
std::string CellFormatter::text(const std::string& value, std::string_view code) const {
    const std::vector<std::string_view> bodies = splitSections(code);
    std::optional<Section> section;
    if (bodies.size() >= 4) {
        section = parseSection(bodies[3]);
    } else if (bodies.size() == 1) {
        Section only = parseSection(bodies[0]);
        if (only.hasText) {
            section = std::move(only);
        }
    }
    if (!section) {
        return value;
    }
    std::string out;
    // Each "@" is replaced by the value and literals are kept, while other tokens print nothing:
    // `"No. "@` turns A7 into "No. A7".
    for (const Token& t : section->tokens) {
        if (t.kind == Token::Kind::kLiteral) {
            out += t.text;
        } else if (t.kind == Token::Kind::kText) {
            out += value;
        }
    }
    return out;
}

} // namespace plat
