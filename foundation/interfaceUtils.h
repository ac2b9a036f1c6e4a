#pragma once

#include "foundation/strings.h"
#include "platform/core/Exception.h"
#include "platform/core/geometry.h"

#include <any>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {
class ActionTarget;
class Bitmap;
class Bundle;
class Image;
class Menu;
class MenuDelegate;
class MenuItem;
class Nib;
class NibOwner;
class OpenPanel;
class Pasteboard;
class SavePanel;
class Timer;
class View;
class Window;
} // namespace plat

// Small helpers over the window system shared by the dialogs and the palette: nibs with an
// owner, modal windows, menus with translated titles, finding views, images, modifier keys,
// repeating timers, exceptions carrying the product's name. Main thread only. Nothing here
// catches exceptions.
namespace qv {

// Nibs and modal windows.

// The nib of that name in the bundle; nil when there is none or it does not read.
std::shared_ptr<plat::Nib> nibWithName(std::string_view name, const plat::Bundle* bundle);
// Instantiates the nib with the owner; the owner keeps what it needs through its outlets. A
// missing nib alerts "Error loading nib: %@" with the name; one that does not read alerts the
// same with the reader's reason as the second text. True when the nib was loaded.
bool loadNib(const plat::Bundle* bundle, std::string_view nibName, plat::NibOwner& owner);
bool loadNib2(const plat::Bundle* bundle, std::string_view nibName, plat::NibOwner& owner);
// loadNib in gBundle.
bool loadNib(std::string_view nibName, plat::NibOwner& owner);
// Runs the application's modal loop for the window and closes the window when the loop ends
// (also when something throws inside); the loop's code. A nil window: the failure line
// "####\trunModalForWindow: NULL" and plat::kModalResponseAbort (-1001).
long runModalForWindow(plat::Window* window);

// Keys and screens: the modifier keys held on the keyboard now, not those of an event.
bool isOptionKeyPressed();
bool isShiftKeyPressed();
bool isCmdKeyPressed();
// False for (0, 0); else whether the point lies in some screen's visible area.
bool ptIsVisible(plat::Point point);

// Menus.
std::shared_ptr<plat::Menu> menuWithTitle(const std::string& title);
// The delegate is not owned; a font size of 0 or less is the system's standard size.
std::shared_ptr<plat::Menu> menuWithDelegate(plat::MenuDelegate* delegate, const std::string& title,
                                             double fontSize);
// A new item with the translated title, the action, no key equivalent, the target (not owned)
// and the represented object, appended to the menu and returned.
std::shared_ptr<plat::MenuItem> addMenuItem(plat::Menu& menu, const std::string& title,
                                            plat::ActionTarget* target, const std::string& action,
                                            std::any representedObject);
// A new item with the translated title, no action and the tag, appended and returned.
std::shared_ptr<plat::MenuItem> addMenuItem(plat::Menu& menu, const std::string& title, long tag);
// The item of the first addMenuItem, not appended anywhere.
std::shared_ptr<plat::MenuItem> menuItemWithTitle(const std::string& title,
                                                  plat::ActionTarget* target,
                                                  const std::string& action,
                                                  std::any representedObject);

// Views.

// Depth first below the view: each subview in order is compared and, when it does not match,
// searched before the next one. Null when none matches.
plat::View* viewWithIdentifier(plat::View& view, std::string_view identifier);
// The view itself or its first descendant with the tag; null when none.
plat::View* viewWithTag(plat::View& view, long tag);
// The view of the nib (its "view" outlet, else its first top-level view), translated; nil when
// the nib is missing or holds no view.
std::shared_ptr<plat::View> viewWithNibName(std::string_view nibName, const plat::Bundle* bundle);
// The view of the nib in gBundle, translated, becomes the panel's accessory view; the open
// panel shows it expanded. Returns the view (nil when the nib has none, the panel unchanged).
std::shared_ptr<plat::View> setAccessoryView(plat::OpenPanel& panel, std::string_view nibName);
std::shared_ptr<plat::View> setAccessoryView(plat::SavePanel& panel, std::string_view nibName);

// Images.
std::shared_ptr<plat::Image> imageWithSize(plat::Size size);
// An empty image of n by n.
std::shared_ptr<plat::Image> imageWithSize(long n);
// The image decoded from PNG or JPEG data; nil for nil and for data that does not decode.
std::shared_ptr<plat::Image> imageWithData(const std::vector<std::uint8_t>* data);
// An image of (a copy of) the bitmap; nil for nil.
std::shared_ptr<plat::Image> imageWithBitmap(const plat::Bitmap* bitmap);
// Draws the image scaled into the rectangle in the current graphics context; without one, or
// without an image, nothing is drawn.
void drawInRect(const plat::Image* image, const plat::Rect& rect);

// Timers, exceptions, memory.

// A repeating timer that sends the action to the target every interval, scheduled on the main
// run loop in its common modes (so it fires during modal runs too). The target is not owned:
// once it is gone the timer stops itself.
std::shared_ptr<plat::Timer> setupTimer(plat::ActionTarget& target, double interval,
                                        const std::string& action);
// Stops the timer for good; returns nil.
std::shared_ptr<plat::Timer> stopTimer(const std::shared_ptr<plat::Timer>& timer);
// An exception named "Quorvane" with the reason and no user information.
plat::Exception exceptionWithReason(const std::string& reason);
// Throws an exception named "Quorvane" whose reason is the program-owned format applied.
template <class... Args>
[[noreturn]] void raiseException(std::string_view format, const Args&... args) {
    throw exceptionWithReason(stringWithFormat(format, args...));
}
// The process's resident memory in mebibytes; 0 when it cannot be read.
float getUsedMemory();
// A debug entry point: does nothing.
void dumpPasteboard(const plat::Pasteboard& pasteboard);

} // namespace qv
