#include "platform/ui/Control.h"

namespace plat {

bool Control::sendAction() {
    ActionTarget* t = target_.get();
    if (t == nullptr || action_.empty()) {
        return false;
    }
    // The target may drop the last reference to this control (closing its window).
    auto self = shared_from_this();
    return t->performAction(action_, *this);
}

bool Control::performClick() {
    if (!enabled_ || isHiddenOrHasHiddenAncestor()) {
        return false;
    }
    sendAction();
    return true;
}

} // namespace plat
