/*
 * Runs an item's action on its target and keeps the link between an item and its submenu matched
 * on both sides.
 */
#include "platform/ui/MenuItem.h"

#include "platform/ui/Menu.h"

namespace plat {

MenuItem::MenuItem(std::string title, std::string action, std::string keyEquivalent)
    : title_(std::move(title)), action_(std::move(action)),
      keyEquivalent_(std::move(keyEquivalent)) {}

MenuItem::~MenuItem() {
    if (submenu_) {
        submenu_->supermenuItem_ = nullptr;
    }
}

std::shared_ptr<MenuItem> MenuItem::separatorItem() {
    auto item = std::make_shared<MenuItem>();
    item->separator_ = true;
    item->enabled_ = false;
    return item;
}

void MenuItem::setSubmenu(std::shared_ptr<Menu> submenu) {
    // The old submenu may live on elsewhere, so it must forget this item first.
    if (submenu_) {
        submenu_->supermenuItem_ = nullptr;
    }
    submenu_ = std::move(submenu);
    if (submenu_) {
        submenu_->supermenuItem_ = this;
    }
}

bool MenuItem::performAction() {
    if (!enabled_ || separator_) {
        return false;
    }
    ActionTarget* t = target_.get();
    if (t == nullptr || action_.empty()) {
        return false;
    }
    // Keeps the item alive while the action runs, which may remove it from its menu.
    auto self = shared_from_this();
    return t->performAction(action_, *this);
}

} // namespace plat
