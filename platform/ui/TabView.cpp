/*
 * Keeps only the selected tab's view among the subviews by removing the old view before adding the
 * new one.
 */
#include "platform/ui/TabView.h"

namespace plat {

void TabView::addTabViewItem(TabViewItem item) {
    items_.push_back(std::move(item));
    if (selected_ < 0) {
        selectTabViewItemAtIndex(0);
    }
}

const TabViewItem* TabView::selectedTabViewItem() const {
    // The upper check covers a list shortened through the mutable tabViewItems(), which leaves
    // selected_ unchanged.
    if (selected_ < 0 || selected_ >= numberOfTabViewItems()) {
        return nullptr;
    }
    return &items_[static_cast<size_t>(selected_)];
}

void TabView::selectTabViewItemAtIndex(long index) {
    if (index < 0 || index >= numberOfTabViewItems()) {
        return;
    }
    // Must run before selected_ changes; at -1, as for the first tab, there is no old view to
    // remove.
    if (const TabViewItem* old = selectedTabViewItem(); old != nullptr && old->view()) {
        old->view()->removeFromSuperview();
    }
    selected_ = index;
    if (const auto& view = items_[static_cast<size_t>(index)].view()) {
        addSubview(view);
    }
}

bool TabView::selectTabViewItemWithIdentifier(std::string_view identifier) {
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].identifier() == identifier) {
            selectTabViewItemAtIndex(static_cast<long>(i));
            return true;
        }
    }
    return false;
}

} // namespace plat
