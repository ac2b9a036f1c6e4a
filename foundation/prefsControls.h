#pragma once

#include "platform/ui/TableColumn.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class Button;
class PopUpButton;
class TableView;
class View;
class Window;
} // namespace plat

// Controls saved into and loaded from gPrefs by key path. None writes the file, except
// saveWindowPos with its save flag. Without gPrefs, or with a null control, nothing happens.
// Main thread only; only the UI plug-in has these.
namespace qv {

// Pop-up: the selected item's title; a text field: its text.
void setStringForControl(plat::View* control, std::string_view keyPath);

// The selected item's title.
void savePopup(plat::PopUpButton* popup, std::string_view keyPath);
// The first item, then the item with the stored title when there is one.
void loadPopup(plat::PopUpButton* popup, std::string_view keyPath);
// The titles added as items first (nil adds none).
void loadPopup(plat::PopUpButton* popup, const std::optional<std::vector<std::string>>& titles,
               std::string_view keyPath);
// The titles are gPrefs's array under listKeyPath (not created); its non-texts are skipped.
void loadPopup(plat::PopUpButton* popup, std::string_view listKeyPath, std::string_view keyPath);

// The control's text (text field; pop-up: its selected title); load with default "".
void saveString(plat::View* control, std::string_view keyPath);
void loadString(plat::View* control, std::string_view keyPath);
void saveString(plat::Window* window, long tag, std::string_view keyPath);
void loadString(plat::Window* window, long tag, std::string_view keyPath);

void saveTitle(plat::Button* button, std::string_view keyPath);
void loadTitle(plat::Button* button, std::string_view keyPath);

// Returns the state saved (0 for a null button).
long saveState(plat::Button* button, std::string_view keyPath);
void loadState(plat::Button* button, std::string_view keyPath, long defaultState);

// The columns as a binary property list of {identifier, title, width, editable, enabled}
// stored as data under the plain key.
void saveTableColumns(plat::TableView* table, std::string_view key);
// Replaces the table's columns with the stored ones when the data is a well-formed column list
// of as many columns as the table has; anything else changes nothing.
void loadTableColumns(plat::TableView* table, std::string_view key);
// Removes the old columns from the table (last first), then adds the new ones in order.
void loadTableColumns(plat::TableView* table, const std::vector<plat::TableColumn>& oldColumns,
                      const std::vector<plat::TableColumn>& newColumns);

// The frame's text form, only for a window wider and higher than 400.
void saveWindowPos(plat::Window* window, std::string_view keyPath, std::int8_t save);
// The stored frame, at least 400 wide and 400 high.
void restoreWindowPos(plat::Window* window, std::string_view keyPath);

} // namespace qv
