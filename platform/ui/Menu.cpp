/*
 * Keeps an ordered list of shared menu items and, on each of them, a plain back pointer to the
 * menu that holds it. Additions go through insertItem() and single removals through
 * removeItemAtIndex(), so the list and the back pointers change together. The lookups return an
 * index, with -1 for no match, which the index-taking getters and removers treat as nothing to do.
 */
#include "platform/ui/Menu.h"

#include "platform/ui/MenuItem.h"

#include <algorithm>

namespace plat {

// Items are shared and can outlive the menu, so their back pointers must not be left dangling.
Menu::~Menu() {
    for (const auto& item : items_) {
        item->menu_ = nullptr;
    }
}

MenuItem* Menu::itemAtIndex(long index) const {
    return sharedItemAtIndex(index).get();
}

std::shared_ptr<MenuItem> Menu::sharedItemAtIndex(long index) const {
    if (index < 0 || index >= numberOfItems()) {
        return nullptr;
    }
    return items_[static_cast<size_t>(index)];
}

void Menu::addItem(const std::shared_ptr<MenuItem>& item) {
    insertItem(item, numberOfItems());
}

std::shared_ptr<MenuItem> Menu::addItemWithTitle(std::string title, std::string action,
                                                 std::string keyEquivalent) {
    auto item =
        std::make_shared<MenuItem>(std::move(title), std::move(action), std::move(keyEquivalent));
    addItem(item);
    return item;
}

void Menu::insertItem(const std::shared_ptr<MenuItem>& item, long index) {
    if (!item) {
        return;
    }
    // The caller's reference may be an element of a menu's own list, which the removal below
    // erases; the copy keeps the item alive.
    auto keep = item;
    if (keep->menu_ != nullptr) {
        keep->menu_->removeItem(keep.get());
    }
    // Clamped after the removal, since an item moved within this menu shortens the list: with
    // three items, moving the first to 3 gives 2, the end.
    index = std::clamp(index, 0L, numberOfItems());
    items_.insert(items_.begin() + index, keep);
    keep->menu_ = this;
}

void Menu::removeItemAtIndex(long index) {
    if (index < 0 || index >= numberOfItems()) {
        return;
    }
    auto it = items_.begin() + index;
    (*it)->menu_ = nullptr;
    items_.erase(it);
}

void Menu::removeItem(const MenuItem* item) {
    removeItemAtIndex(indexOfItem(item));
}

void Menu::removeAllItems() {
    for (const auto& item : items_) {
        item->menu_ = nullptr;
    }
    items_.clear();
}

long Menu::indexOfItem(const MenuItem* item) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == item) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

long Menu::indexOfItemWithTitle(std::string_view title) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->title() == title) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

long Menu::indexOfItemWithTag(long tag) const {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->tag() == tag) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

MenuItem* Menu::itemWithTitle(std::string_view title) const {
    return itemAtIndex(indexOfItemWithTitle(title));
}

MenuItem* Menu::itemWithTag(long tag) const {
    return itemAtIndex(indexOfItemWithTag(tag));
}

bool Menu::performActionForItemAtIndex(long index) {
    auto item = sharedItemAtIndex(index);
    return item && item->performAction();
}

} // namespace plat
