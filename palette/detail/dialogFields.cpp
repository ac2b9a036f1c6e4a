/*
 * Looks up a dialog's controls by tag, to read a number with a range check or to send the user
 * back to a refused field.
 */
#include "palette/detail/dialogFields.h"

#include "foundation/alerts.h"
#include "foundation/dialogControls.h"
#include "foundation/nibDialogs.h"
#include "platform/ui/Window.h"

#include <utility>

namespace qv::detail {

void refuseField(plat::Window* window, long tag) {
    beep();
    if (window != nullptr) {
        window->makeFirstResponder(getControl(window, tag));
    }
}

std::optional<std::int32_t> int32Field(plat::Window* window, long tag) {
    const long value = getControlValue(getControl(window, tag));
    // 2147483647 still passes, while 2147483648 gives nullopt.
    if (!std::in_range<std::int32_t>(value)) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

} // namespace qv::detail
