/*
 * Converts points, sizes and rectangles to brace text and back. Writing goes from the rectangle
 * down through its point and size to number(); reading ignores the braces and collects bare
 * numbers by position, so a rectangle can also come from a flat list of four.
 */
#include "platform/core/geometry.h"

#include <array>
#include <charconv>
#include <cmath>

namespace plat {

namespace {

std::string number(double v) {
    if (v == 0) {
        v = 0; // no "-0"
    }
    std::array<char, 64> buffer{};
    auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), v);
    if (ec != std::errc()) {
        return "0";
    }
    return std::string(buffer.data(), end);
}

// Up to four numbers in reading order; a character that starts no number is skipped.
template <size_t N>
std::array<double, N> numbers(std::string_view text) {
    // Zero-filled up front, so "{5}" read as a point gives {5, 0} and empty text gives {0, 0}.
    std::array<double, N> out{};
    size_t found = 0;
    const char* p = text.data();
    const char* end = text.data() + text.size();
    while (p < end && found < N) {
        if (*p == '+') {
            ++p;
            continue;
        }
        double v = 0;
        auto [next, ec] = std::from_chars(p, end, v);
        if (ec == std::errc() && next != p) {
            // "{3, -4}" skips "{", stores 3, resumes at ",", skips on to "-" and stores -4.
            // from_chars also accepts "inf" and "nan"; these use up a slot as 0.
            out[found++] = std::isfinite(v) ? v : 0;
            p = next;
        } else {
            ++p;
        }
    }
    return out;
}

} // namespace

std::string stringFromPoint(Point p) {
    return "{" + number(p.x) + ", " + number(p.y) + "}";
}

std::string stringFromSize(Size s) {
    return "{" + number(s.width) + ", " + number(s.height) + "}";
}

std::string stringFromRect(const Rect& r) {
    return "{" + stringFromPoint(r.origin) + ", " + stringFromSize(r.size) + "}";
}

Point pointFromString(std::string_view text) {
    auto n = numbers<2>(text);
    return {n[0], n[1]};
}

Size sizeFromString(std::string_view text) {
    auto n = numbers<2>(text);
    return {n[0], n[1]};
}

Rect rectFromString(std::string_view text) {
    auto n = numbers<4>(text);
    return {{n[0], n[1]}, {n[2], n[3]}};
}

} // namespace plat
