#pragma once

#include <optional>
#include <string>
#include <string_view>

// Points, sizes, rectangles and ranges of the window system, with their text forms.
namespace plat {

struct Point {
    double x = 0;
    double y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    double width = 0;
    double height = 0;
    bool operator==(const Size&) const = default;
};

// Origin and size; y grows upwards as on the platform's screens.
struct Rect {
    Point origin;
    Size size;
    bool operator==(const Rect&) const = default;
    double minX() const { return origin.x; }
    double minY() const { return origin.y; }
    double maxX() const { return origin.x + size.width; }
    double maxY() const { return origin.y + size.height; }
    bool contains(Point p) const {
        return p.x >= minX() && p.x < maxX() && p.y >= minY() && p.y < maxY();
    }
};

struct Range {
    size_t location = 0;
    size_t length = 0;
    bool operator==(const Range&) const = default;
};

// "{x, y}", "{{x, y}, {w, h}}", "{w, h}" with the shortest round-trip number text.
std::string stringFromPoint(Point p);
std::string stringFromSize(Size s);
std::string stringFromRect(const Rect& r);
// Reads the numbers in order, whatever separates them ("{400, 400}" and "400 400" alike);
// missing numbers are 0, as the platform does. Locale-independent.
Point pointFromString(std::string_view text);
Size sizeFromString(std::string_view text);
Rect rectFromString(std::string_view text);

} // namespace plat
