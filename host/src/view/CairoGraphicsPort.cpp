/*
 * Keeps a current font, colour, point and list of pending rectangles, and puts them to use in fill
 * and show. The setters only store values. Output goes two independent ways: as text lines when
 * recording is on, and to cairo when there is a context, so a port without a context can still
 * record. Coordinates reach cairo unchanged, under whatever transform the context has at that
 * moment.
 */
#include "host/CairoGraphicsPort.h"

#include "view/labelFonts.h"

#include <cairo.h>

#include <charconv>
#include <cmath>

namespace host {

namespace {

// Shortest round-trip text, the same in every locale.
std::string number(PMReal value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

bool drawable(PMReal size) {
    return std::isfinite(size) && size >= detail::kMinLabelSize && size <= detail::kMaxLabelSize;
}

} // namespace

void CairoGraphicsPort::selectfont(const std::string& name, PMReal size) {
    font_ = name;
    size_ = size;
}

void CairoGraphicsPort::setgray(PMReal gray) {
    rgb_[0] = rgb_[1] = rgb_[2] = gray;
    // Remembers which setter chose the colour, so that 0.5 is recorded as "gray 0.5" and not as
    // "rgb 0.5 0.5 0.5".
    gray_ = true;
}

void CairoGraphicsPort::setrgbcolor(PMReal r, PMReal g, PMReal b) {
    rgb_[0] = r;
    rgb_[1] = g;
    rgb_[2] = b;
    gray_ = false;
}

std::string CairoGraphicsPort::colourText() const {
    if (gray_) {
        return "gray " + number(rgb_[0]);
    }
    return "rgb " + number(rgb_[0]) + " " + number(rgb_[1]) + " " + number(rgb_[2]);
}

void CairoGraphicsPort::rectangle(PMReal x, PMReal y, PMReal width, PMReal height) {
    path_.push_back({x, y, width, height});
}

void CairoGraphicsPort::fill() {
    for (const Rect& r : path_) {
        if (record_) {
            recorded_.push_back("rect " + number(r.x) + " " + number(r.y) + " " + number(r.width) +
                                " " + number(r.height) + " " + colourText());
        }
        if (cr_ != nullptr) {
            cairo_rectangle(cr_, r.x, r.y, r.width, r.height);
        }
    }
    // Cleared with or without a cairo context, or the next fill would record these rectangles
    // again. All of them take the colour current at fill time, not the one set when they were
    // added.
    path_.clear();
    if (cr_ != nullptr) {
        cairo_set_source_rgb(cr_, rgb_[0], rgb_[1], rgb_[2]);
        cairo_fill(cr_);
    }
}

void CairoGraphicsPort::moveto(PMReal x, PMReal y) {
    x_ = x;
    y_ = y;
}

void CairoGraphicsPort::show(const std::string& text) {
    if (record_) {
        std::string quoted;
        for (char c : text) {
            // A quote or backslash is escaped so the end of the text stays clear in the record:
            // a"b is written as a\"b.
            if (c == '"' || c == '\\') {
                quoted += '\\';
            }
            quoted += c;
        }
        recorded_.push_back("text \"" + quoted + "\" at " + number(x_) + " " + number(y_) +
                            " size " + number(size_) + " " + colourText());
    }
    // Comes after the recording, so empty text or a size outside the label limits is still
    // recorded though nothing is drawn.
    if (cr_ == nullptr || text.empty() || !drawable(size_)) {
        return;
    }
    detail::LayoutPtr layout = detail::labelLayout(font_, size_, text);
    const double baseline =
        static_cast<double>(pango_layout_get_baseline(layout.get())) / PANGO_SCALE;
    cairo_save(cr_);
    cairo_set_source_rgb(cr_, rgb_[0], rgb_[1], rgb_[2]);
    // The current point lies on the baseline, while Pango places a layout by its top: with y 100
    // and a baseline of 9, the layout starts at 91.
    cairo_move_to(cr_, x_, y_ - baseline);
    pango_cairo_show_layout(cr_, layout.get());
    cairo_restore(cr_);
}

} // namespace host
