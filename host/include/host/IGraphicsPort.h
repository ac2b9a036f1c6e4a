#pragma once

#include "host/Types.h"

#include <string>

namespace host {

// The graphics port that draw handlers draw through, in the coordinates of the item being drawn
// (pasteboard points). PostScript-like: a current font and colour, a path of rectangles that
// fill() paints, a current point that show() writes text at (on its baseline).
class IGraphicsPort {
public:
    virtual ~IGraphicsPort() = default;

    virtual void selectfont(const std::string& name, PMReal size) = 0;
    virtual void setgray(PMReal gray) = 0;
    virtual void setrgbcolor(PMReal r, PMReal g, PMReal b) = 0;
    virtual void rectangle(PMReal x, PMReal y, PMReal width, PMReal height) = 0;
    virtual void fill() = 0;
    virtual void moveto(PMReal x, PMReal y) = 0;
    // UTF-8 text at the current point, in the current font and colour.
    virtual void show(const std::string& text) = 0;
};

} // namespace host
