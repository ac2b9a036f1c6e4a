#pragma once

#include "platform/ui/Control.h"

#include <optional>
#include <string>

namespace plat {
class Box;
class Button;
class Menu;
class MenuItem;
class View;
class Window;
} // namespace plat

// Translating the texts of windows, views and menus, which nibs and code write as string-table
// keys, when they are shown. A missing translation leaves the key visible. Main thread only.
namespace qv {

// The table's text for the text; a trailing ":", "?", "!" or "…" stays outside the key, so
// "Name:" and "Name" share one entry. nil gives "".
std::string localizeString(const std::optional<std::string>& text);

void localizeTitle(plat::Window& window);
void localizeTitle(plat::Menu& menu);
void localizeTitle(plat::MenuItem& item);
void localizeTitle(plat::Button& button);
void localizeTitle(plat::Box& box);
// The item's title; with a submenu, that menu's title and then its items.
void localizeMenuItem(plat::MenuItem& item);
void localizeMenu(plat::Menu& menu);
void localizeMainMenu();
// Translates the view's subviews by their kinds; the view itself is not examined.
void localizeView(plat::View& view);
// The title, then the content view. An exception on the way is shown in an alert with its
// description; what was translated until then stays translated.
void localizeWindow(plat::Window& window);

using EnumControlsProc = unsigned char (*)(plat::Control* control, void* userData);
// Hands every control below the view to the procedure, depth first, without descending into
// controls; a false result ends the walk of that view's remaining subviews only.
void EnumControls(plat::View& view, EnumControlsProc procedure, void* userData);

} // namespace qv
