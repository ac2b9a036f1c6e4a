#pragma once

#include "platform/ui/TabViewItem.h"
#include "platform/ui/View.h"

#include <vector>

namespace plat {

// Tabs of which one shows: only the selected tab's view is a subview, so searches by tag find
// the controls of the tab in front.
class TabView : public View {
public:
    std::string kindName() const override { return "tabView"; }

    const std::vector<TabViewItem>& tabViewItems() const { return items_; }
    std::vector<TabViewItem>& tabViewItems() { return items_; }
    long numberOfTabViewItems() const { return static_cast<long>(items_.size()); }
    // The first tab added becomes selected.
    void addTabViewItem(TabViewItem item);
    long indexOfSelectedTabViewItem() const { return selected_; }
    const TabViewItem* selectedTabViewItem() const;
    void selectTabViewItemAtIndex(long index);
    // False when no tab has the identifier.
    bool selectTabViewItemWithIdentifier(std::string_view identifier);

private:
    std::vector<TabViewItem> items_;
    long selected_ = -1;
};

} // namespace plat
