/*
 * Turns 12 or 13 digits into an EAN-13 symbol written as PDF page content. ean13Code checks the
 * input and completes it to 13 digits, ean13Modules expands these into a string of 95 bar and
 * space modules, and ean13PageContent draws that string as rectangles with the digits below. The
 * last two index tables by digit without checking, so they need a code that ean13Code has
 * returned. Lengths are kept in modules and multiplied by kModule when they are written or
 * returned as points.
 */
#include "ean13.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace qv {

namespace {

// Indexed by digit, seven modules each. The three sets are tied together: kRight is kLeftOdd with
// bars and spaces swapped, and kLeftEven is kRight read backwards. A change to one entry breaks
// this unless the other two follow.
constexpr std::array<std::string_view, 10> kLeftOdd = {"0001101", "0011001", "0010011", "0111101",
                                                       "0100011", "0110001", "0101111", "0111011",
                                                       "0110111", "0001011"};
constexpr std::array<std::string_view, 10> kLeftEven = {"0100111", "0110011", "0011011", "0100001",
                                                        "0011101", "0111001", "0000101", "0010001",
                                                        "0001001", "0010111"};
constexpr std::array<std::string_view, 10> kRight = {"1110010", "1100110", "1101100", "1000010",
                                                     "1011100", "1001110", "1010000", "1000100",
                                                     "1001000", "1110100"};
// The first digit is not drawn as bars; it picks odd (L) or even (G) sets for digits 2 to 7.
constexpr std::array<std::string_view, 10> kParity = {"LLLLLL", "LLGLGG", "LLGGLG", "LLGGGL",
                                                      "LGLLGG", "LGGLLG", "LGGGLG", "LGLGLG",
                                                      "LGLGGL", "LGGLGL"};

// Geometry in modules; the module is the nominal 0.33 mm.
constexpr double kModule = 0.33 / 25.4 * 72.0;
// With the 95 symbol modules the box is 11 + 95 + 7 = 113 modules wide, about 105.704 points.
constexpr int kQuietLeft = 11;
constexpr int kQuietRight = 7;
// Start guard 3, six digits of 7, centre guard 5, six digits of 7, end guard 3: 3 + 42 + 5 + 42 +
// 3 = 95.
constexpr int kSymbolModules = 95;
constexpr double kTextBaseline = 1.0;
// Courier advances 0.6 em: six digits then fill the 42 modules of a half exactly.
constexpr double kDigitCell = 7.0;
constexpr double kFontSize = kDigitCell / 0.6;
// Guard bars reach 5 modules further down, between the digit groups.
constexpr double kBarBottom = 9.5;
constexpr double kGuardBottom = kBarBottom - 5.0;
// Nominal bar height: 22.85 mm.
constexpr double kBarHeight = 22.85 / 25.4 * 72.0 / kModule;

// True for an empty text too, so the caller has to check the length itself.
bool allDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// to_chars ignores the locale, so the decimal separator is a point, as PDF requires.
void appendNumber(std::string& out, double value) {
    std::array<char, 32> buf{};
    const auto res =
        std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, 3);
    std::string_view text(buf.data(), static_cast<std::size_t>(res.ptr - buf.data()));
    // Trailing zeros carry nothing and only lengthen the stream.
    while (text.size() > 1 && text.back() == '0') {
        text.remove_suffix(1);
    }
    if (text.back() == '.') {
        text.remove_suffix(1);
    }
    out += text;
}

// PDF operators follow their operands, so the values come first and op ends the line.
void appendNumbers(std::string& out, std::initializer_list<double> values, std::string_view op) {
    for (const double v : values) {
        appendNumber(out, v);
        out += ' ';
    }
    out += op;
    out += '\n';
}

// Modules 0 to 2, 45 to 49 and 92 to 94 are the start, centre and end guards.
bool isGuardModule(int i) {
    return i < 3 || (i >= 45 && i < 50) || i >= 92;
}

} // namespace

std::optional<char> ean13CheckDigit(std::string_view digits) {
    if (digits.size() != 12 || !allDigits(digits)) {
        return std::nullopt;
    }
    int sum = 0;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const int d = digits[i] - '0';
        // Weights alternate 1, 3 from the left. For 123456789012 the sum is 92, and 10 - 92 % 10
        // gives the check digit 8.
        sum += i % 2 == 0 ? d : 3 * d;
    }
    // The outer % 10 turns 10 into 0 when the sum is a multiple of ten.
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

std::optional<std::string> ean13Code(std::string_view digits) {
    // The length is checked first, because the substr below would silently cut a longer input to
    // 12 digits.
    if (digits.size() != 12 && digits.size() != 13) {
        return std::nullopt;
    }
    const auto check = ean13CheckDigit(digits.substr(0, 12));
    if (!check) {
        return std::nullopt;
    }
    // Comparing with the computed digit also rejects a thirteenth character that is no digit.
    if (digits.size() == 13 && digits[12] != *check) {
        return std::nullopt;
    }
    std::string code(digits.substr(0, 12));
    code += *check;
    return code;
}

std::string ean13Modules(std::string_view code) {
    std::string m = "101";
    // For 1234567890128 the first digit 1 picks LLGLGG, so 2, 3 and 5 use the odd set and 4, 6 and
    // 7 the even one.
    const auto parity = kParity[static_cast<std::size_t>(code[0] - '0')];
    for (std::size_t i = 1; i <= 6; ++i) {
        const auto d = static_cast<std::size_t>(code[i] - '0');
        m += parity[i - 1] == 'L' ? kLeftOdd[d] : kLeftEven[d];
    }
    m += "01010";
    for (std::size_t i = 7; i <= 12; ++i) {
        m += kRight[static_cast<std::size_t>(code[i] - '0')];
    }
    m += "101";
    return m;
}

Ean13Size ean13Size() {
    return {(kQuietLeft + kSymbolModules + kQuietRight) * kModule,
            (kBarBottom + kBarHeight) * kModule};
}

std::string ean13PageContent(std::string_view code) {
    const Ean13Size size = ean13Size();
    std::string out = "%%BoundingBox: 0 0 ";
    // The plain bounding box is rounded up to whole points, 106 by 74, so it still covers the
    // exact 105.704 by 73.658 of the second comment line.
    appendNumber(out, std::ceil(size.width));
    out += ' ';
    appendNumber(out, std::ceil(size.height));
    out += "\n%%HiResBoundingBox: 0 0 ";
    appendNumber(out, size.width);
    out += ' ';
    appendNumber(out, size.height);
    out += "\nq\n0 g\n";

    // One rectangle per run of bar modules of one height.
    const std::string modules = ean13Modules(code);
    const double top = (kBarBottom + kBarHeight) * kModule;
    // The first run is module 0, a guard bar: "10.29 4.209 0.935 69.449 re". The rectangles only
    // build up a path, which the single f after the loop fills.
    for (int i = 0; i < kSymbolModules;) {
        if (modules[static_cast<std::size_t>(i)] != '1') {
            ++i;
            continue;
        }
        const bool guard = isGuardModule(i);
        int end = i + 1;
        // A run also ends where guard and digit modules meet, since one rectangle can have only
        // one bottom edge.
        while (end < kSymbolModules && modules[static_cast<std::size_t>(end)] == '1' &&
               isGuardModule(end) == guard) {
            ++end;
        }
        const double bottom = (guard ? kGuardBottom : kBarBottom) * kModule;
        appendNumbers(out, {(kQuietLeft + i) * kModule, bottom, (end - i) * kModule, top - bottom},
                      "re");
        i = end;
    }
    out += "f\nBT\n/Courier ";
    appendNumber(out, kFontSize * kModule);
    out += " Tf\n";
    // The positions are in modules from the left edge of the box. The first digit takes 3 to 10,
    // one module before the start guard at 11. The two groups of six take 14 to 56 and 61 to 103,
    // exactly under their halves.
    const struct {
        double x;
        std::string_view digits;
    } groups[] = {
        {kQuietLeft - 1.0 - kDigitCell, code.substr(0, 1)},
        {kQuietLeft + 3.0, code.substr(1, 6)},
        {kQuietLeft + 50.0, code.substr(7, 6)},
    };
    for (const auto& g : groups) {
        // Tm sets an absolute position, so no group depends on where the one before it ended.
        appendNumbers(out, {1, 0, 0, 1, g.x * kModule, kTextBaseline * kModule}, "Tm");
        out += '(';
        out += g.digits;
        out += ") Tj\n";
    }
    out += "ET\nQ\n";
    return out;
}

} // namespace qv
