#pragma once

#include "host/Types.h"

namespace host {

class Window;

// The layout view of a window: its zoom (x-scale, 1 = 100%).
class LayoutView {
public:
    explicit LayoutView(Window* window) : window_(window) {}

    PMReal GetXScale() const { return zoom_; }
    void SetZoom(PMReal zoom) { zoom_ = zoom; }
    // The spread the view shows; 0 for the document's first.
    UID GetShownSpread() const { return shownSpread_; }
    void SetShownSpread(UID spread) { shownSpread_ = spread; }
    Window* window() const { return window_; }
    // Makes its window the front window.
    void BringToFront();

private:
    Window* window_; // the owning window
    PMReal zoom_ = 1;
    UID shownSpread_ = kInvalidUID;
};

} // namespace host
