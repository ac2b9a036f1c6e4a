/*
 * Carries out a click on a button: the state changes first, according to the button type, and then
 * the action is sent.
 */
#include "platform/ui/Button.h"

namespace plat {

bool Button::performClick() {
    if (!isEnabled() || isHiddenOrHasHiddenAncestor()) {
        return false;
    }
    switch (type_) {
    case ButtonType::kPush:
        break;
    case ButtonType::kSwitch:
        // Anything but on turns on, so a mixed switch goes to on.
        state_ = state_ == kOnState ? kOffState : kOnState;
        break;
    case ButtonType::kRadio:
        state_ = kOnState;
        // Radio buttons of one superview that share an action form a group.
        if (View* parent = superview()) {
            for (const auto& v : parent->subviews()) {
                auto* other = dynamic_cast<Button*>(v.get());
                if (other != nullptr && other != this && other->type_ == ButtonType::kRadio &&
                    other->action() == action()) {
                    other->state_ = kOffState;
                }
            }
        }
        break;
    }
    // The target reads the new state. It may also drop the last reference to this button, so no
    // member is touched afterwards.
    sendAction();
    return true;
}

std::string Button::valueDescription() const {
    if (type_ == ButtonType::kPush) {
        return {};
    }
    return std::to_string(state_);
}

} // namespace plat
