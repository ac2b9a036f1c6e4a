#pragma once

#include "platform/ui/ActionTarget.h"
#include "platform/ui/UiObject.h"
#include "platform/ui/keyEvents.h"

#include <any>
#include <memory>
#include <string>

namespace plat {

class Menu;

// One entry of a menu: title, tag, action and target, key equivalent, state, an optional
// submenu that it owns, and any represented object.
class MenuItem : public UiObject {
public:
    MenuItem() = default;
    MenuItem(std::string title, std::string action, std::string keyEquivalent);
    ~MenuItem() override;
    static std::shared_ptr<MenuItem> separatorItem();

    std::string kindName() const override { return "menuItem"; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    long tag() const { return tag_; }
    void setTag(long tag) { tag_ = tag; }
    const std::string& action() const { return action_; }
    void setAction(std::string action) { action_ = std::move(action); }
    ActionTarget* target() const { return target_.get(); }
    void setTarget(ActionTarget* target) { target_ = target; }
    const std::string& keyEquivalent() const { return keyEquivalent_; }
    void setKeyEquivalent(std::string key) { keyEquivalent_ = std::move(key); }
    ModifierFlags keyEquivalentModifierMask() const { return keyModifiers_; }
    void setKeyEquivalentModifierMask(ModifierFlags mask) { keyModifiers_ = mask; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    long state() const { return state_; }
    void setState(long state) { state_ = state; }
    bool isSeparatorItem() const { return separator_; }
    const std::any& representedObject() const { return represented_; }
    void setRepresentedObject(std::any object) { represented_ = std::move(object); }

    const std::shared_ptr<Menu>& submenu() const { return submenu_; }
    void setSubmenu(std::shared_ptr<Menu> submenu);
    bool hasSubmenu() const { return submenu_ != nullptr; }
    // The menu that holds this item; null when in none.
    Menu* menu() const { return menu_; }

    // Sends the action to the target; false when disabled, a separator, or nobody took it.
    bool performAction();

private:
    friend class Menu;
    std::string title_;
    long tag_ = 0;
    std::string action_;
    ObservedPtr<ActionTarget> target_;
    std::string keyEquivalent_;
    ModifierFlags keyModifiers_ = ModifierFlags::kNone;
    bool enabled_ = true;
    bool hidden_ = false;
    long state_ = 0;
    bool separator_ = false;
    std::any represented_;
    std::shared_ptr<Menu> submenu_;
    Menu* menu_ = nullptr; // not owned: the menu owns this item
};

} // namespace plat
