#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace plat {
class PopUpButton;
class View;
} // namespace plat

// Filling and reading the platform's pop-up buttons: a file path as a list of its components
// (the file name first), a list of titles with one selected, and the path read back from a
// chosen component. Items made here are plain, with tag 0; titles are compared exactly. A null
// pop-up or view is left alone (readers give "/", "" or -1 as below). Main thread only.
namespace qv {

// The components of the path from the last one down to the second, repeated titles kept; the
// first item selected.
void setupPopupWithPath(plat::PopUpButton* popup, const std::string& path);
// "/" extended by the titles of the items from the last one down to the item at index (-1: the
// selected one), skipping items with a tag or an empty title. An index beyond the items, or no
// selection, gives "/".
std::string pathFromPopup(const plat::PopUpButton* popup, long index);
// The titles (a repeat dropped) and selectPopup with the title; an empty list leaves the
// pop-up empty.
void setupPopupWithArray(plat::PopUpButton* popup, const std::vector<std::string>& titles,
                         const std::optional<std::string>& title);
// The item with the title, else (also for nil) the first item; nothing without items.
void selectPopup(plat::PopUpButton* popup, const std::optional<std::string>& title);
// "/" + title for each item from the last one down to the selected one; "" without items or
// with a selection beyond them, "/" with none selected.
std::string pathWithPopup(const plat::PopUpButton* popup);
// The names without extension of the folder's entries with exactly that extension, in the
// folder's listing order, after removing every item when `clear`; the first item selected.
void setupPopupWithDirectory(plat::PopUpButton* popup, const std::string& folder,
                             const std::string& extension, bool clear);

// By tag inside a view. These differ from the dialog control functions, which take the control
// or a window and a long tag: a 32-bit tag and a C string here, and a pop-up's value is the tag
// of its selected item rather than its index + 1.
//
// A text field's text or a pop-up's selected title, with its terminating zero, into the buffer
// when shorter than 255 bytes and it fits; otherwise the buffer stays as it was.
void getControlText(plat::View* view, std::int32_t tag, std::span<char> buffer);
// A text field gets the text; a pop-up selects the item with that title, else its first item.
void setControlText(plat::View* view, std::int32_t tag, const char* text);
// Pop-up: its selected item's tag (0 for none); button: its state; tab view: its selected tab's
// identifier as an integer (0 for none); text field: its text as an integer; else -1.
long getControlValue(plat::View* view, long tag);

} // namespace qv
