#pragma once

#include "host/Types.h"

namespace host {

struct PMPoint {
    PMReal x = 0;
    PMReal y = 0;
    bool operator==(const PMPoint&) const = default;
};

// A rectangle in pasteboard coordinates (y grows downwards).
struct PMRect {
    PMReal left = 0;
    PMReal top = 0;
    PMReal right = 0;
    PMReal bottom = 0;

    PMReal Width() const { return right - left; }
    PMReal Height() const { return bottom - top; }
    // These move right and bottom; left and top stay.
    void SetWidth(PMReal width) { right = left + width; }
    void SetHeight(PMReal height) { bottom = top + height; }
    PMPoint LeftTop() const { return {left, top}; }
    PMPoint Center() const { return {(left + right) / 2, (top + bottom) / 2}; }
    bool Contains(PMPoint p) const {
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    }
    bool operator==(const PMRect&) const = default;
};

// Affine transform [a b c d tx ty]: x' = a x + c y + tx, y' = b x + d y + ty.
struct PMMatrix {
    PMReal a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    PMPoint Transform(PMPoint p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    PMRect Transform(const PMRect& r) const;
    PMMatrix Concat(const PMMatrix& then) const;
    bool operator==(const PMMatrix&) const = default;
};

} // namespace host
