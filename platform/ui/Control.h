#pragma once

#include "platform/ui/ActionTarget.h"
#include "platform/ui/Observable.h"
#include "platform/ui/View.h"

#include <string>

namespace plat {

// A view that the user operates: enabled state, and an action sent to a target when it fires.
class Control : public View {
public:
    std::string kindName() const override { return "control"; }

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    ActionTarget* target() const { return target_.get(); }
    void setTarget(ActionTarget* target) { target_ = target; }
    const std::string& action() const { return action_; }
    void setAction(std::string action) { action_ = std::move(action); }

    // Sends the action to the target; false when there is none or the target lacks the action.
    bool sendAction();
    // What a person's click does: false, and nothing happens, when the control is disabled or
    // hidden. Subclasses change their value first (a switch toggles).
    virtual bool performClick();
    // The control's value as a transcript shows it.
    virtual std::string valueDescription() const { return {}; }

private:
    bool enabled_ = true;
    ObservedPtr<ActionTarget> target_;
    std::string action_;
};

} // namespace plat
