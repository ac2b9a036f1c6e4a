#pragma once

#include "platform/ui/MenuDelegate.h"
#include "platform/ui/Observable.h"
#include "platform/ui/UiObject.h"

#include <memory>
#include <string>
#include <vector>

namespace plat {

class MenuItem;

// A titled list of menu items, which it owns. Adding an item takes it out of any other menu.
// Titles may repeat here (a pop-up button's own adding drops repeats; its menu keeps them).
class Menu : public UiObject {
public:
    Menu() = default;
    explicit Menu(std::string title) : title_(std::move(title)) {}
    ~Menu() override;

    std::string kindName() const override { return "menu"; }

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    // Not owned; reads as null once the delegate is gone.
    MenuDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(MenuDelegate* delegate) { delegate_ = delegate; }
    // The size of the menu's font in points; 0 is the system's standard size.
    double fontSize() const { return fontSize_; }
    void setFontSize(double size) { fontSize_ = size; }
    const std::vector<std::shared_ptr<MenuItem>>& items() const { return items_; }
    long numberOfItems() const { return static_cast<long>(items_.size()); }
    // Null outside 0..count-1.
    MenuItem* itemAtIndex(long index) const;
    std::shared_ptr<MenuItem> sharedItemAtIndex(long index) const;

    void addItem(const std::shared_ptr<MenuItem>& item);
    // A new item with title, action and key equivalent, appended and returned.
    std::shared_ptr<MenuItem> addItemWithTitle(std::string title, std::string action,
                                               std::string keyEquivalent);
    // Index clamped to 0..count.
    void insertItem(const std::shared_ptr<MenuItem>& item, long index);
    void removeItemAtIndex(long index);
    void removeItem(const MenuItem* item);
    void removeAllItems();

    // First item with the title, tag; -1 / null when none.
    long indexOfItem(const MenuItem* item) const;
    long indexOfItemWithTitle(std::string_view title) const;
    long indexOfItemWithTag(long tag) const;
    MenuItem* itemWithTitle(std::string_view title) const;
    MenuItem* itemWithTag(long tag) const;

    // The menu item whose submenu this menu is; null for a top menu.
    MenuItem* supermenuItem() const { return supermenuItem_; }
    // Sends the action of the item at the index; false when there is none or it did not fire.
    bool performActionForItemAtIndex(long index);

private:
    friend class MenuItem;
    std::string title_;
    ObservedPtr<MenuDelegate> delegate_;
    double fontSize_ = 0;
    std::vector<std::shared_ptr<MenuItem>> items_;
    MenuItem* supermenuItem_ = nullptr; // not owned: that item owns this menu
};

} // namespace plat
