#pragma once

namespace qv {

// A page box: origin and size in points, as doubles.
struct MyPDFRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    // A width or height of zero or less.
    bool isEmpty() const { return width <= 0 || height <= 0; }
    bool operator==(const MyPDFRect&) const = default;
};

} // namespace qv
