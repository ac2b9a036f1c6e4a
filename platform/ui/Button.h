#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/keyEvents.h"

#include <string>

namespace plat {

enum class ButtonType { kPush, kSwitch, kRadio };

// Push button, check box (switch) or radio button: a title, a state and a key equivalent.
class Button : public Control {
public:
    static constexpr long kOffState = 0;
    static constexpr long kOnState = 1;
    static constexpr long kMixedState = -1;

    std::string kindName() const override { return "button"; }

    ButtonType buttonType() const { return type_; }
    void setButtonType(ButtonType type) { type_ = type; }
    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    long state() const { return state_; }
    void setState(long state) { state_ = state; }
    // "\r" is Return, "\x1b" Escape; empty for none.
    const std::string& keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(std::string key) { keyEquivalent_ = std::move(key); }
    ModifierFlags keyEquivalentModifierMask() const { return keyModifiers_; }
    void setKeyEquivalentModifierMask(ModifierFlags mask) { keyModifiers_ = mask; }

    // A switch toggles, a radio button turns on (and its siblings with the same action off),
    // then the action is sent.
    bool performClick() override;
    std::string valueDescription() const override;

private:
    ButtonType type_ = ButtonType::kPush;
    std::string title_;
    long state_ = kOffState;
    std::string keyEquivalent_;
    ModifierFlags keyModifiers_ = ModifierFlags::kNone;
};

} // namespace plat
