#pragma once

#include "platform/core/geometry.h"

#include <vector>

namespace plat {

// A display: its whole frame and the part not taken by the menu bar and the Dock.
class Screen {
public:
    Screen(Rect frame, Rect visibleFrame) : frame_(frame), visibleFrame_(visibleFrame) {}

    const Rect& frame() const { return frame_; }
    const Rect& visibleFrame() const { return visibleFrame_; }

    // The displays of the headless session; the first is the main screen (1440 x 900).
    static const std::vector<Screen>& screens();
    static const Screen& mainScreen();
    static void setScreensForTesting(std::vector<Screen> screens);

private:
    Rect frame_;
    Rect visibleFrame_;
};

} // namespace plat
