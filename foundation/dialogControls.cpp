/*
 * Reads and writes dialog controls as text, integers, floats and fixed-point numbers, choosing the
 * behaviour by the control's run-time class. The tag overloads find the control and pass it on to
 * the pointer versions. Units and limits are not kept in the control: they belong to the dialog
 * controller, reached as the delegate of the control's window. Float and fixed access therefore
 * depends on the control already sitting in a window with such a delegate, while plain text and
 * integer access does not.
 */
#include "foundation/dialogControls.h"

#include "foundation/TeDlgProtocol.h"
#include "foundation/detail/numberText.h"
#include "foundation/nibDialogs.h"
#include "platform/core/utf.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <algorithm>

namespace qv {

namespace {

// Longer texts are shorter than this many bytes to go into a caller's buffer.
constexpr std::size_t kTextBufferBytes = 255;

// The result is null for a control outside a window and for a delegate that is not a
// TeDlgProtocol, so callers must test it.
TeDlgProtocol* controllerOf(const plat::View* control) {
    if (control == nullptr || control->window() == nullptr) {
        return nullptr;
    }
    return dynamic_cast<TeDlgProtocol*>(control->window()->delegate());
}

// The text cut to at most `limit` bytes without splitting a UTF-8 sequence.
std::string cutAtCharacter(std::string text, std::size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    std::size_t end = limit;
    // text[end] is the first byte to be dropped. While it is a continuation byte (10xxxxxx) the
    // cut moves back to the start of that character: for the three bytes of "aé" and limit 2, end
    // goes from 2 to 1 and "a" remains.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    text.resize(end);
    return text;
}

} // namespace

// Default properties stand in when the view is not a control or has no controller, so callers get
// a record in either case.
ControlProperties getControlProperties(const plat::View* control) {
    const auto* c = dynamic_cast<const plat::Control*>(control);
    TeDlgProtocol* controller = controllerOf(control);
    if (c == nullptr || controller == nullptr) {
        return ControlProperties{};
    }
    return controller->controlPropertiesForControl(*c);
}

// A nil text leaves the control as it is, whereas an empty text clears a field or a button title.
// The pop-up test comes before the button test, so a control that is both is treated as a pop-up.
void setControlText(plat::View* control, const std::optional<std::string>& text) {
    if (control == nullptr || !text) {
        return;
    }
    if (auto* field = dynamic_cast<plat::TextField*>(control)) {
        field->setStringValue(*text);
    } else if (auto* popup = dynamic_cast<plat::PopUpButton*>(control)) {
        // A title that is not in the menu leaves the selection alone; no item is added.
        if (!text->empty() && popup->indexOfItemWithTitle(*text) >= 0) {
            popup->selectItemWithTitle(*text);
        }
    } else if (auto* button = dynamic_cast<plat::Button*>(control)) {
        button->setTitle(*text);
    }
}

void setControlText(plat::View* control, const char* text) {
    // The check must come before the conversion, because building a std::string from a null
    // pointer is undefined.
    if (text != nullptr) {
        setControlText(control, std::optional<std::string>(text));
    }
}

void setControlText(plat::Window* window, long tag, const std::optional<std::string>& text) {
    setControlText(getControl(window, tag), text);
}

void setControlText(plat::View* view, long tag, const std::optional<std::string>& text) {
    if (view != nullptr) {
        setControlText(view->viewWithTag(tag), text);
    }
}

// The limit is kControlFormatBytes - 1 bytes, and a character that would straddle it is dropped
// whole.
void setControlTextCut(plat::View* control, std::string text) {
    setControlText(control, std::optional<std::string>(
                                cutAtCharacter(std::move(text), kControlFormatBytes - 1)));
}

// Button titles can be set through setControlText but are not read here; a button gives nullopt.
std::optional<std::string> getControlText(const plat::View* control) {
    if (const auto* field = dynamic_cast<const plat::TextField*>(control)) {
        return field->stringValue();
    }
    if (const auto* popup = dynamic_cast<const plat::PopUpButton*>(control)) {
        return popup->titleOfSelectedItem();
    }
    return std::nullopt;
}

void getControlText(const plat::View* control, std::span<char> buffer) {
    const std::optional<std::string> text = getControlText(control);
    // Text that does not fit is not shortened: the buffer stays untouched, so the caller should
    // fill it beforehand. At most 254 bytes are copied, and one byte is kept for the terminator,
    // so a buffer of 10 takes up to 9.
    if (!text || text->size() >= kTextBufferBytes || text->size() >= buffer.size()) {
        return;
    }
    std::copy(text->begin(), text->end(), buffer.begin());
    buffer[text->size()] = '\0';
}

std::optional<std::string> getControlText(plat::View* view, long tag) {
    return view == nullptr ? std::nullopt : getControlText(view->viewWithTag(tag));
}

void setControlValue(plat::View* control, long value) {
    if (auto* popup = dynamic_cast<plat::PopUpButton*>(control)) {
        const long count = popup->numberOfItems();
        if (count == 0) {
            return;
        }
        // Pop-up values count from 1, and 0 also means the first item. With three items, 3 selects
        // index 2 and 4 is ignored; a negative value is passed on as -1.
        const long index = value >= 1 ? value - 1 : value;
        if (index >= count) {
            return; // past the last item: the selection stays
        }
        popup->selectItemAtIndex(index < 0 ? -1 : index);
    } else if (auto* button = dynamic_cast<plat::Button*>(control)) {
        button->setState(value);
    } else if (auto* field = dynamic_cast<plat::TextField*>(control)) {
        field->setStringValue(std::to_string(value));
    }
}

void setControlValue(plat::View* view, long tag, long value) {
    if (view != nullptr) {
        setControlValue(view->viewWithTag(tag), value);
    }
}

// Mirrors setControlValue with pop-up items counted from 1, and 0 meaning no selection. Setting 0
// on a filled pop-up selects the first item, so it reads back as 1.
long getControlValue(const plat::View* control) {
    if (const auto* popup = dynamic_cast<const plat::PopUpButton*>(control)) {
        const long index = popup->indexOfSelectedItem();
        return index < 0 ? 0 : index + 1;
    }
    if (const auto* button = dynamic_cast<const plat::Button*>(control)) {
        return button->state();
    }
    if (const auto* field = dynamic_cast<const plat::TextField*>(control)) {
        return static_cast<long>(detail::readDecimalInteger(field->stringValue()));
    }
    return 0;
}

long getControlItem(const plat::View* control) {
    return control == nullptr ? 0 : control->tag();
}

float getControlFloat(const plat::View* control) {
    const std::optional<std::string> text = getControlText(control);
    if (!text) {
        return 0.0f;
    }
    // The text is read in the units the controller holds for this control, the same ones
    // setControlFloat records.
    return floatWithString(text, getControlProperties(control).units);
}

void setControlFloat(plat::View* control, float value, MyUnits unit, float minValue,
                     float maxValue) {
    if (control == nullptr) {
        return;
    }
    // The text is written even when the controller has no valid properties for the control; only
    // the units and limits are then not recorded.
    setControlText(control, std::optional<std::string>(stringWithFloat(value, unit)));
    ControlProperties properties = getControlProperties(control);
    if (properties.valid != 1) {
        return;
    }
    // The record just read is changed in three fields and stored whole, so its other fields
    // survive.
    properties.units = unit;
    properties.minValue = minValue;
    properties.maxValue = maxValue;
    if (TeDlgProtocol* controller = controllerOf(control)) {
        controller->setControlPropertiesForControl(*dynamic_cast<plat::Control*>(control),
                                                   properties);
    }
}

void setControlFixed(plat::View* control, std::int32_t value, MyUnits unit, std::int32_t minValue,
                     std::int32_t maxValue) {
    // With a unit the numbers are 16.16 fixed-point, so 98304 / 65536 gives 1.5, and the limits
    // are scaled the same way. Without a unit all three are plain integers and must not be
    // divided.
    if (unit != MyUnits::kNone) {
        setControlFloat(control, static_cast<float>(value) / 65536.0f, unit,
                        static_cast<float>(minValue) / 65536.0f,
                        static_cast<float>(maxValue) / 65536.0f);
    } else {
        setControlFloat(control, static_cast<float>(value), MyUnits::kNone,
                        static_cast<float>(minValue), static_cast<float>(maxValue));
    }
}

std::int32_t getControlFixed(const plat::View* control) {
    const std::optional<std::string> text = getControlText(control);
    const MyUnits unit = getControlProperties(control).units;
    // This must branch on the unit as setControlFixed does, or a plain 5 would come back as a
    // fixed-point value. The unit comes from the controller, not from the text.
    if (unit != MyUnits::kNone) {
        return fixedWithString(text, unit);
    }
    // Missing text is read as empty and so counts as 0; the 64-bit result is then narrowed to the
    // 32-bit return type.
    return detail::saturatingInt32(
        static_cast<double>(detail::readDecimalInteger(text.value_or(""))));
}

void enableControl(plat::View* control, bool enabled) {
    // The table is tested first because its columns hold their own enabled state for data and
    // header cells, which has to change along with the table's. Views that are neither tables nor
    // controls are ignored.
    if (auto* table = dynamic_cast<plat::TableView*>(control)) {
        for (plat::TableColumn& column : table->tableColumns()) {
            column.setDataCellEnabled(enabled);
            column.setHeaderCellEnabled(enabled);
        }
        table->setEnabled(enabled);
    } else if (auto* c = dynamic_cast<plat::Control*>(control)) {
        c->setEnabled(enabled);
    }
}

void enableControl(plat::Window* window, long tag, bool enabled) {
    enableControl(getControl(window, tag), enabled);
}

} // namespace qv
