#pragma once

#include "foundation/ControlProperties.h"
#include "foundation/units.h"
#include "platform/core/format.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace plat {
class View;
class Window;
} // namespace plat

// Reading and filling dialog fields alike, whatever the control's kind: text field, pop-up
// button, button (check box, radio button) or table view; each function tests the kind in a
// fixed order and leaves other views alone. A null control is left alone too. Numeric fields
// carry a unit in the control's record, kept by the dialog's controller; lengths go in and out
// in points. Pop-up values count from 1. Main thread only; only the UI plug-in has these.
namespace qv {

// The control's record from the dialog controller (the delegate of its window); all zero with
// valid 0 when there is none.
ControlProperties getControlProperties(const plat::View* control);

// Text field: its text. Pop-up: selects the item with exactly that title (an empty or unknown
// title keeps the selection). Button: its title. Nil: nothing.
void setControlText(plat::View* control, const std::optional<std::string>& text);
void setControlText(plat::View* control, const char* text);
void setControlText(plat::Window* window, long tag, const std::optional<std::string>& text);
void setControlText(plat::View* view, long tag, const std::optional<std::string>& text);
// The program-owned format applied, cut to 4095 bytes (at a character boundary), then
// setControlText.
inline constexpr std::size_t kControlFormatBytes = 4096;
void setControlTextCut(plat::View* control, std::string text);
template <class... Args>
void setControlTextWithFormat(plat::View* control, const char* format, const Args&... args) {
    if (format != nullptr) {
        setControlTextCut(control, plat::formatString(format, args...));
    }
}
// Text field: its text; pop-up: the selected item's title (nil when none); else nil.
std::optional<std::string> getControlText(const plat::View* control);
// The text with its terminating zero copied into the buffer when it is shorter than 255 bytes
// and fits; otherwise (or without a text) the buffer stays as it was.
void getControlText(const plat::View* control, std::span<char> buffer);
std::optional<std::string> getControlText(plat::View* view, long tag);

// Pop-up with items: value >= 1 selects item value - 1, 0 the first, a negative value clears the
// selection, a value past the last item keeps it. Button: its state. Text field: the decimal
// text.
void setControlValue(plat::View* control, long value);
void setControlValue(plat::View* view, long tag, long value);
// Pop-up: the selected index + 1 (0 for none); button: its state; text field: its leading
// decimal integer; else 0.
long getControlValue(const plat::View* control);

long getControlItem(const plat::View* control);
// The typed value in points, read in the unit of the control's record.
float getControlFloat(const plat::View* control);
// Shows the value (points) in the unit, whatever the control's kind, then stores unit, minimum
// and maximum in the control's record when a dialog controller keeps one.
void setControlFloat(plat::View* control, float value, MyUnits unit, float minValue,
                     float maxValue);
// 16.16 values (plain integers with unit 0) through setControlFloat.
void setControlFixed(plat::View* control, std::int32_t value, MyUnits unit, std::int32_t minValue,
                     std::int32_t maxValue);
// The text as a 16.16 value in the record's unit, or its 32-bit integer with unit 0; saturates.
std::int32_t getControlFixed(const plat::View* control);

// Table view: every column's data and header cells, then the table; else the control itself.
void enableControl(plat::View* control, bool enabled);
void enableControl(plat::Window* window, long tag, bool enabled);

} // namespace qv
