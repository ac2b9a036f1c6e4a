#pragma once

#include "platform/ui/Button.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class Menu;
class MenuItem;

// A button that shows one chosen item of its menu. It is a kind of button, so code that handles
// both must test for the pop-up first.
class PopUpButton : public Button {
public:
    PopUpButton();

    std::string kindName() const override { return "popUpButton"; }

    const std::shared_ptr<Menu>& menu() const { return menu_; }
    long numberOfItems() const;
    MenuItem* itemAtIndex(long index) const;
    MenuItem* lastItem() const;
    std::vector<std::string> itemTitles() const;
    std::string itemTitleAtIndex(long index) const;

    // Appends an item; an existing item with the same title is removed first, so titles stay
    // unique. (Adding through menu() keeps repeated titles.) The first item of an empty pop-up
    // becomes selected; so does the first item when the selected one is removed here.
    void addItemWithTitle(std::string title);
    void addItemsWithTitles(const std::vector<std::string>& titles);
    // Index clamped to 0..count; a repeated title is removed first, as above.
    void insertItemWithTitle(std::string title, long index);
    void removeItemAtIndex(long index);
    void removeItemWithTitle(std::string_view title);
    void removeAllItems();

    long indexOfItemWithTitle(std::string_view title) const;
    long indexOfItemWithTag(long tag) const;
    MenuItem* itemWithTitle(std::string_view title) const;

    // -1 when nothing is selected (also when the selected item left the menu).
    long indexOfSelectedItem() const;
    MenuItem* selectedItem() const;
    // Nothing when none is selected.
    std::optional<std::string> titleOfSelectedItem() const;
    // An index outside the items clears the selection.
    void selectItemAtIndex(long index);
    void selectItem(const MenuItem* item);
    // False, and the selection stays, when no item has the title / tag.
    bool selectItemWithTitle(std::string_view title);
    bool selectItemWithTag(long tag);

    // A person's choice of an item: it becomes selected, then the item's own action or else the
    // pop-up's action is sent. False when disabled, hidden or outside the items.
    bool chooseItemAtIndex(long index);
    std::string valueDescription() const override;

private:
    std::shared_ptr<Menu> menu_;
    std::weak_ptr<MenuItem> selected_;
};

} // namespace plat
