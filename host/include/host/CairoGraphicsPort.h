#pragma once

#include "host/IGraphicsPort.h"

#include <string>
#include <vector>

typedef struct _cairo cairo_t;

namespace host {

// A graphics port over a cairo context (not owned; null draws nothing), which can also record
// what it was asked to draw, one line per painted thing:
//   rect X Y W H gray G            (or "rgb R G B")
//   text "T" at X Y size S rgb R G B
class CairoGraphicsPort : public IGraphicsPort {
public:
    explicit CairoGraphicsPort(cairo_t* cr, bool record = false) : cr_(cr), record_(record) {}

    void selectfont(const std::string& name, PMReal size) override;
    void setgray(PMReal gray) override;
    void setrgbcolor(PMReal r, PMReal g, PMReal b) override;
    void rectangle(PMReal x, PMReal y, PMReal width, PMReal height) override;
    void fill() override;
    void moveto(PMReal x, PMReal y) override;
    void show(const std::string& text) override;

    const std::vector<std::string>& recorded() const { return recorded_; }
    void clearRecorded() { recorded_.clear(); }

private:
    struct Rect {
        PMReal x, y, width, height;
    };
    std::string colourText() const;

    cairo_t* cr_; // the drawing's context; it outlives the port
    bool record_;
    std::vector<std::string> recorded_;
    std::string font_ = "Helvetica";
    PMReal size_ = 12;
    PMReal rgb_[3] = {0, 0, 0};
    bool gray_ = true;
    std::vector<Rect> path_;
    PMReal x_ = 0;
    PMReal y_ = 0;
};

} // namespace host
