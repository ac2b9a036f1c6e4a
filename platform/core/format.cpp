/*
 * Expands a printf-style format into a string from typed arguments, without calling printf.
 * formatWithArgs builds one Formatter per call; its run() copies plain text, parses each directive
 * into a Conversion and hands that with its argument to integer, floating, character or text.
 * These build the body and end in emit, which pads it and appends it to out_. Arguments are taken
 * in parse order: a '*' width, a '*' precision, then the value. A missing argument counts as 0 or
 * shows as "(null)" instead of being read out of range.
 */
#include "platform/core/format.h"

#include "platform/core/numberText.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

namespace plat {

namespace {

// Widths and precisions beyond this are clamped: a format cannot make us allocate gigabytes.
constexpr int kMaxWidth = 200;

// One conversion of the format ("%-08.3f"): its flags, width, precision and letter.
struct Conversion {
    // left wins over zero in emit, and plus wins over space when the sign is chosen.
    bool left = false;
    bool plus = false;
    bool space = false;
    bool alt = false;
    bool zero = false;
    int width = 0;
    // Differs from 0: without a precision floats get 6 digits and text is not cut, while 0 asks
    // for no decimals and for empty text.
    int precision = -1; // none
    char conv = 0;
};

// Holds views of the format and the arguments, so both must outlive run(). One object serves one
// run: the position only moves forward and the result is moved out at the end.
class Formatter {
public:
    Formatter(std::string_view format, std::span<const FormatArg> args)
        : format_(format), args_(args) {}

    std::string run();

private:
    // Reads digits at pos_; nullopt when there are none. Saturates at kMaxWidth.
    std::optional<int> readNumber();
    // "N$" at pos_ gives N (1-based); else nullopt with pos_ unchanged.
    std::optional<std::size_t> readPosition();
    const FormatArg* take(std::optional<std::size_t> position);
    int takeInt(std::optional<std::size_t> position);

    // zeroInsertAt is the byte offset in body where padding zeros go, behind a sign or "0x". With
    // numeric false the zero flag is ignored and spaces are used.
    void emit(const Conversion& conversion, std::string body, std::size_t zeroInsertAt,
              bool numeric);
    void integer(const Conversion& conversion, const FormatArg* arg);
    void floating(const Conversion& conversion, const FormatArg* arg);
    void character(const Conversion& conversion, const FormatArg* arg);
    void text(const Conversion& conversion, std::string body);

    std::string_view format_;
    std::span<const FormatArg> args_;
    std::size_t pos_ = 0;
    std::size_t next_ = 0; // next sequential argument
    std::string out_;
};

std::size_t codePoints(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) {
        // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so a two-byte "é"
        // counts as 1.
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    return n;
}

// The first `count` code points of s.
std::string_view prefixPoints(std::string_view s, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            // The cut falls on the start of the code point after the last wanted one, so no
            // character is split: 3 points of "naïve" give "naï", which is 4 bytes.
            if (seen == count) {
                return s.substr(0, i);
            }
            ++seen;
        }
    }
    return s;
}

std::optional<int> Formatter::readNumber() {
    if (pos_ >= format_.size() || format_[pos_] < '0' || format_[pos_] > '9') {
        return std::nullopt;
    }
    int n = 0;
    while (pos_ < format_.size() && format_[pos_] >= '0' && format_[pos_] <= '9') {
        // Clamping at each digit keeps n at 200 or less, so n * 10 + 9 cannot overflow however
        // long the digits run. The digits beyond the limit are still consumed.
        n = std::min(kMaxWidth, n * 10 + (format_[pos_] - '0'));
        ++pos_;
    }
    return n;
}

std::optional<std::size_t> Formatter::readPosition() {
    const std::size_t start = pos_;
    std::optional<int> n = readNumber();
    if (n && *n > 0 && pos_ < format_.size() && format_[pos_] == '$') {
        ++pos_;
        return static_cast<std::size_t>(*n);
    }
    // The digits may be a width or start with the '0' flag, so they are handed back: in "%5d" the
    // 5 is read here, no '$' follows, and run() reads it again as the width.
    pos_ = start;
    return std::nullopt;
}

const FormatArg* Formatter::take(std::optional<std::size_t> position) {
    // Only arguments without a position advance next_. readPosition never returns 0, so the
    // subtraction cannot wrap.
    const std::size_t index = position ? *position - 1 : next_++;
    return index < args_.size() ? &args_[index] : nullptr;
}

int Formatter::takeInt(std::optional<std::size_t> position) {
    const FormatArg* arg = take(position);
    const std::int64_t v = arg != nullptr ? arg->integer().value_or(0) : 0;
    // Clamping to both sides bounds the padding and lets run() negate a negative width without
    // overflow.
    return static_cast<int>(std::clamp<std::int64_t>(v, -kMaxWidth, kMaxWidth));
}

void Formatter::emit(const Conversion& conversion, std::string body, std::size_t zeroInsertAt,
                     bool numeric) {
    const std::size_t width = static_cast<std::size_t>(conversion.width);
    // Width counts code points, not bytes, so text with accents still lines up in columns.
    const std::size_t length = codePoints(body);
    if (length < width) {
        const std::size_t pad = width - length;
        if (conversion.left) {
            body.append(pad, ' ');
        } else if (conversion.zero && numeric) {
            // "%+06d" with 42 arrives as "+42" with zeroInsertAt 1; three zeros go in behind the
            // sign and give "+00042".
            body.insert(zeroInsertAt, pad, '0');
        } else {
            body.insert(0, pad, ' ');
        }
    }
    out_ += body;
}

void Formatter::integer(const Conversion& conversion, const FormatArg* arg) {
    const std::int64_t value = arg != nullptr ? arg->integer().value_or(0) : 0;
    const bool isSigned = conversion.conv == 'd' || conversion.conv == 'i';
    std::string sign;
    std::uint64_t magnitude = 0;
    if (isSigned) {
        if (value < 0) {
            sign = "-";
            // Negating the smallest 64-bit value directly would overflow. Adding 1 first gives
            // -9223372036854775807, which can be negated, and the last 1 is added back in unsigned
            // arithmetic.
            magnitude = static_cast<std::uint64_t>(-(value + 1)) + 1;
        } else {
            sign = conversion.plus ? "+" : (conversion.space ? " " : "");
            magnitude = static_cast<std::uint64_t>(value);
        }
    } else {
        // A negative value keeps its 64-bit pattern here, so -1 under 'x' gives sixteen f's.
        magnitude = static_cast<std::uint64_t>(value);
    }
    int base = 10;
    bool upper = false;
    std::string prefix;
    switch (conversion.conv) {
    case 'o':
        base = 8;
        break;
    case 'x':
        base = 16;
        // As in C, '#' adds no prefix to zero, whereas 'p' has "0x" in every case.
        prefix = conversion.alt && magnitude != 0 ? "0x" : "";
        break;
    case 'X':
        base = 16;
        upper = true;
        prefix = conversion.alt && magnitude != 0 ? "0X" : "";
        break;
    case 'p':
        base = 16;
        prefix = "0x";
        break;
    default:
        break;
    }
    // The longest result is 22 octal digits for 64 bits, so the conversion cannot run out of room.
    std::array<char, 70> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, base);
    std::string digits(buffer.data(), ec == std::errc() ? end : buffer.data());
    if (upper) {
        for (char& c : digits) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    // Precision is the least number of digits: "%.5d" with -42 gives "-00042", as the sign is
    // added later. Zero with precision 0 has no digits at all.
    if (conversion.precision >= 0) {
        if (conversion.precision == 0 && magnitude == 0) {
            digits.clear();
        } else if (digits.size() < static_cast<std::size_t>(conversion.precision)) {
            digits.insert(0, static_cast<std::size_t>(conversion.precision) - digits.size(), '0');
        }
    }
    // Runs after the precision step, so zeros added there already count as the leading 0. "%#o"
    // with 8 gives "010", and "%#.0o" with 0 still shows "0".
    if (conversion.conv == 'o' && conversion.alt && (digits.empty() || digits[0] != '0')) {
        digits.insert(0, "0");
    }
    Conversion padded = conversion;
    padded.zero =
        conversion.zero && conversion.precision < 0; // C: a precision turns off zero padding
    const std::string lead = sign + prefix;
    emit(padded, lead + digits, lead.size(), true);
}

void Formatter::floating(const Conversion& conversion, const FormatArg* arg) {
    const double value = arg != nullptr ? arg->real().value_or(0.0) : 0.0;
    const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(conversion.conv)));
    const bool upper = conversion.conv != lower;
    std::string sign;
    const double magnitude = std::fabs(value);
    // signbit also catches negative zero, which a comparison with 0 would miss: -0.0 prints as
    // "-0.000000". The sign bit of a NaN is not shown.
    if (std::signbit(value) && !std::isnan(value)) {
        sign = "-";
    } else if (conversion.plus) {
        sign = "+";
    } else if (conversion.space) {
        sign = " ";
    }
    std::string digits;
    bool finite = std::isfinite(value);
    if (!finite) {
        digits = std::isnan(value) ? "nan" : "inf";
    } else {
        std::chars_format fmt = std::chars_format::fixed;
        switch (lower) {
        case 'e':
            fmt = std::chars_format::scientific;
            break;
        case 'g':
            fmt = std::chars_format::general;
            break;
        case 'a':
            fmt = std::chars_format::hex;
            break;
        default:
            break;
        }
        // Fixed notation of 1e308 needs over 300 digits; room for that and the precision.
        std::string buffer(static_cast<std::size_t>(400 + kMaxWidth), '\0');
        std::to_chars_result r{};
        // Hex without a precision uses the overload that writes as many digits as the exact value
        // needs; the other letters fall back to C's default of 6.
        if (lower == 'a' && conversion.precision < 0) {
            r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, fmt);
        } else {
            const int precision = conversion.precision < 0 ? 6 : conversion.precision;
            r = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, fmt,
                              precision);
        }
        digits.assign(buffer.data(), r.ec == std::errc() ? r.ptr : buffer.data());
        if (lower == 'a') {
            // to_chars writes hex floats without "0x". It is added before the upper-case step, so
            // 'A' gives "0X".
            digits.insert(0, "0x");
        }
    }
    if (upper) {
        for (char& c : digits) {
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    Conversion padded = conversion;
    // Infinity and NaN are padded with spaces, since zeros before "inf" would make no sense.
    padded.zero = conversion.zero && finite;
    // Zeros belong behind "0x" as well: "%010a" with 1.0 turns "0x1p+0" into "0x00001p+0".
    const std::size_t zeroAt = sign.size() + (lower == 'a' && finite ? 2 : 0);
    emit(padded, sign + digits, zeroAt, true);
}

void Formatter::character(const Conversion& conversion, const FormatArg* arg) {
    const std::int64_t code = arg != nullptr ? arg->integer().value_or(0) : 0;
    std::string body;
    // Zero, negative values, surrogates and values above 0x10FFFF have no character to show, so
    // body stays empty and only the padding is written.
    if (code > 0 && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF)) {
        const char32_t c = static_cast<char32_t>(code);
        if (c < 0x80) {
            body = std::string(1, static_cast<char>(c));
        } else if (c < 0x800) {
            body = {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))};
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
            body = {static_cast<char>(0xE0 | (c >> 12)),
                    static_cast<char>(0x80 | ((c >> 6) & 0x3F)),
                    static_cast<char>(0x80 | (c & 0x3F))};
        } else {
            body = {
                static_cast<char>(0xF0 | (c >> 18)), static_cast<char>(0x80 | ((c >> 12) & 0x3F)),
                static_cast<char>(0x80 | ((c >> 6) & 0x3F)), static_cast<char>(0x80 | (c & 0x3F))};
        }
    }
    emit(conversion, body, 0, false);
}

void Formatter::text(const Conversion& conversion, std::string body) {
    // Cutting comes before padding, so "%5.2s" with "abc" gives three spaces and "ab".
    if (conversion.precision >= 0) {
        body = std::string(prefixPoints(body, static_cast<std::size_t>(conversion.precision)));
    }
    emit(conversion, std::move(body), 0, false);
}

std::string Formatter::run() {
    while (pos_ < format_.size()) {
        const std::size_t percent = format_.find('%', pos_);
        if (percent == std::string_view::npos) {
            out_.append(format_.substr(pos_));
            break;
        }
        out_.append(format_.substr(pos_, percent - pos_));
        const std::size_t start = percent;
        pos_ = percent + 1;
        if (pos_ < format_.size() && format_[pos_] == '%') {
            out_ += '%';
            ++pos_;
            continue;
        }
        Conversion conversion;
        // A position must be read before the flags, as it stands directly behind the percent sign.
        // It applies to the value; a '*' reads its own.
        const std::optional<std::size_t> position = readPosition();
        for (bool more = true; more && pos_ < format_.size();) {
            switch (format_[pos_]) {
            case '-':
                conversion.left = true;
                break;
            case '+':
                conversion.plus = true;
                break;
            case ' ':
                conversion.space = true;
                break;
            case '#':
                conversion.alt = true;
                break;
            case '0':
                conversion.zero = true;
                break;
            case '\'':
                break; // grouping: the program's formats never group, and the locale is ignored
            default:
                more = false;
                // Continues the for loop, not the switch, and so skips the increment: the
                // character that is no flag stays for the width step.
                continue;
            }
            ++pos_;
        }
        if (pos_ < format_.size() && format_[pos_] == '*') {
            ++pos_;
            const int w = takeInt(readPosition());
            // As in C, a negative '*' width means left alignment: -8 acts like "-8" in the format.
            conversion.left = conversion.left || w < 0;
            conversion.width = w < 0 ? -w : w;
        } else if (auto w = readNumber()) {
            conversion.width = *w;
        }
        if (pos_ < format_.size() && format_[pos_] == '.') {
            ++pos_;
            if (pos_ < format_.size() && format_[pos_] == '*') {
                ++pos_;
                const int p = takeInt(readPosition());
                // A negative '*' precision counts as none given, while a '.' without digits,
                // handled below, means 0.
                conversion.precision = p < 0 ? -1 : p;
            } else {
                conversion.precision = readNumber().value_or(0);
            }
        }
        // Length modifiers change nothing: every argument carries its own width.
        while (pos_ < format_.size() &&
               std::string_view("hlLqjzt").find(format_[pos_]) != std::string_view::npos) {
            ++pos_;
        }
        if (pos_ >= format_.size()) {
            out_.append(format_.substr(start)); // an unfinished directive shows as written
            break;
        }
        conversion.conv = format_[pos_++];
        switch (conversion.conv) {
        case 'd':
        case 'i':
        case 'u':
        case 'o':
        case 'x':
        case 'X':
        case 'p':
            integer(conversion, take(position));
            break;
        case 'f':
        case 'F':
        case 'e':
        case 'E':
        case 'g':
        case 'G':
        case 'a':
        case 'A':
            floating(conversion, take(position));
            break;
        case 'c':
        case 'C':
            character(conversion, take(position));
            break;
        case 's':
        case 'S': {
            const FormatArg* arg = take(position);
            const std::string* s = arg != nullptr ? arg->text() : nullptr;
            // An argument that is missing or has no text shows as "(null)", which is cut and
            // padded like other text.
            text(conversion, s != nullptr ? *s : std::string("(null)"));
            break;
        }
        case '@': {
            const FormatArg* arg = take(position);
            text(conversion, arg != nullptr ? arg->description() : std::string("(null)"));
            break;
        }
        case 'n':
            // Taking the argument keeps the ones after it in step with their directives.
            take(position); // consumes its argument and writes nothing anywhere
            break;
        default:
            // The value's argument is not taken, so the next directive gets it.
            out_.append(format_.substr(start, pos_ - start)); // unknown: shown as written
            break;
        }
    }
    // out_ is a member, so a plain return would copy it.
    return std::move(out_);
}

} // namespace

std::string formatWithArgs(std::string_view format, std::span<const FormatArg> args) {
    return Formatter(format, args).run();
}

std::string shortestDecimal(double d) {
    return formatDouble(d);
}

} // namespace plat
