#pragma once

#include <string>

namespace plat {

class Window;

// The windows on screen as text for people and the command line: per window its kind, title
// and origin, then one line per control that carries a tag or an identifier with its value,
// whether it is enabled, a pop-up's items and a table's rows (cells of a row joined by " | ").
//
//   panel "Quorvane" origin {400, 400}
//     popUpButton #mode value="documentMode" enabled items=["documentMode", "textFrameMode"]
//     tableView #columns value="" enabled rows=["Name", "City"]
class WindowPrinter {
public:
    // One window, each line ending in a line feed.
    static std::string print(const Window& window);
    // Every window on screen, front first.
    static std::string printScreen();
};

} // namespace plat
