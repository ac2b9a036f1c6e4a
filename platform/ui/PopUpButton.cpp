/*
 * Shows one chosen item of a menu it shares with its callers. The selection is a weak reference to
 * the item and not an index, so inserting or removing other items does not move it. Its index is
 * looked up in the menu each time it is asked for. The select methods only change the selection,
 * while chooseItemAtIndex() acts for a person and also sends an action.
 */
#include "platform/ui/PopUpButton.h"

#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"

namespace plat {

PopUpButton::PopUpButton() : menu_(std::make_shared<Menu>()) {}

long PopUpButton::numberOfItems() const {
    return menu_->numberOfItems();
}

MenuItem* PopUpButton::itemAtIndex(long index) const {
    return menu_->itemAtIndex(index);
}

MenuItem* PopUpButton::lastItem() const {
    return menu_->itemAtIndex(numberOfItems() - 1);
}

std::vector<std::string> PopUpButton::itemTitles() const {
    std::vector<std::string> titles;
    for (const auto& item : menu_->items()) {
        titles.push_back(item->title());
    }
    return titles;
}

std::string PopUpButton::itemTitleAtIndex(long index) const {
    MenuItem* item = itemAtIndex(index);
    return item ? item->title() : std::string();
}

void PopUpButton::addItemWithTitle(std::string title) {
    insertItemWithTitle(std::move(title), numberOfItems());
}

void PopUpButton::addItemsWithTitles(const std::vector<std::string>& titles) {
    for (const auto& t : titles) {
        addItemWithTitle(t);
    }
}

void PopUpButton::insertItemWithTitle(std::string title, long index) {
    // The old item is looked up before the title is moved into the new one.
    const long existing = menu_->indexOfItemWithTitle(title);
    // Decided before the removal below, since afterwards the replaced item can no longer be found
    // as the selected one.
    bool reselect = numberOfItems() == 0;
    if (existing >= 0) {
        reselect = reselect || existing == indexOfSelectedItem();
        menu_->removeItemAtIndex(existing);
        // Removing an earlier item shifts the target down by one. With A, B, C and A inserted at
        // 3, the old A at 0 goes, the index becomes 2 and the new A follows C.
        if (existing < index) {
            --index;
        }
    }
    menu_->insertItem(std::make_shared<MenuItem>(std::move(title), std::string(), std::string()),
                      index);
    if (reselect) {
        selectItemAtIndex(0);
    }
}

void PopUpButton::removeItemAtIndex(long index) {
    // Without the test for index >= 0, an index of -1 for a missing title would equal the -1 of an
    // empty selection and select the first item.
    const bool wasSelected = index >= 0 && index == indexOfSelectedItem();
    menu_->removeItemAtIndex(index);
    if (wasSelected) {
        selectItemAtIndex(0);
    }
}

void PopUpButton::removeItemWithTitle(std::string_view title) {
    removeItemAtIndex(menu_->indexOfItemWithTitle(title));
}

void PopUpButton::removeAllItems() {
    menu_->removeAllItems();
    selected_.reset();
}

long PopUpButton::indexOfItemWithTitle(std::string_view title) const {
    return menu_->indexOfItemWithTitle(title);
}

long PopUpButton::indexOfItemWithTag(long tag) const {
    return menu_->indexOfItemWithTag(tag);
}

MenuItem* PopUpButton::itemWithTitle(std::string_view title) const {
    return menu_->itemWithTitle(title);
}

// Gives -1 both for an item that was destroyed and for one that left the menu but is still owned
// elsewhere.
long PopUpButton::indexOfSelectedItem() const {
    auto item = selected_.lock();
    return item ? menu_->indexOfItem(item.get()) : -1;
}

MenuItem* PopUpButton::selectedItem() const {
    return menu_->itemAtIndex(indexOfSelectedItem());
}

std::optional<std::string> PopUpButton::titleOfSelectedItem() const {
    MenuItem* item = selectedItem();
    if (item == nullptr) {
        return std::nullopt;
    }
    return item->title();
}

void PopUpButton::selectItemAtIndex(long index) {
    auto item = menu_->sharedItemAtIndex(index);
    selected_ = item;
}

// An item of another menu clears the selection, whereas an unknown title or tag leaves it as it
// was.
void PopUpButton::selectItem(const MenuItem* item) {
    selectItemAtIndex(menu_->indexOfItem(item));
}

bool PopUpButton::selectItemWithTitle(std::string_view title) {
    const long index = menu_->indexOfItemWithTitle(title);
    if (index < 0) {
        return false;
    }
    selectItemAtIndex(index);
    return true;
}

bool PopUpButton::selectItemWithTag(long tag) {
    const long index = menu_->indexOfItemWithTag(tag);
    if (index < 0) {
        return false;
    }
    selectItemAtIndex(index);
    return true;
}

bool PopUpButton::chooseItemAtIndex(long index) {
    if (!isEnabled() || isHiddenOrHasHiddenAncestor()) {
        return false;
    }
    auto item = menu_->sharedItemAtIndex(index);
    if (!item || !item->isEnabled() || item->isSeparatorItem()) {
        return false;
    }
    // The action may drop the last other owner of this pop-up, so it is held until the call ends.
    // The pop-up must itself be owned by a shared pointer.
    auto self = shared_from_this();
    // Set before the action is sent, so that its handler reads the new choice.
    selected_ = item;
    if (!item->action().empty() && item->target() != nullptr) {
        item->performAction();
    } else {
        sendAction();
    }
    return true;
}

std::string PopUpButton::valueDescription() const {
    return titleOfSelectedItem().value_or("");
}

} // namespace plat
