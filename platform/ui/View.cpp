/*
 * Keeps the view tree consistent and searches it. Ownership runs down through shared pointers
 * while plain pointers lead back up, so adding, removing and destroying must update both
 * directions together. Window lookup and the hidden test climb the tree; the tag and identifier
 * searches descend it.
 */
#include "platform/ui/View.h"

#include <algorithm>

namespace plat {

View::~View() {
    // Others may still share a subview, which would otherwise keep a pointer to a destroyed
    // superview.
    for (const auto& v : subviews_) {
        v->superview_ = nullptr;
    }
}

bool View::isHiddenOrHasHiddenAncestor() const {
    for (const View* v = this; v != nullptr; v = v->superview_) {
        if (v->hidden_) {
            return true;
        }
    }
    return false;
}

void View::addSubview(const std::shared_ptr<View>& view) {
    if (!view || view.get() == this) {
        return;
    }
    // Keep the view alive while it moves between superviews.
    auto keep = view;
    // Detaching first keeps a view from being listed twice; adding it again to the same superview
    // moves it to the end.
    keep->removeFromSuperview();
    keep->superview_ = this;
    subviews_.push_back(keep);
}

void View::removeFromSuperview() {
    View* parent = superview_;
    if (parent == nullptr) {
        return;
    }
    // Cleared before the erase, which may drop the last reference and destroy this view.
    superview_ = nullptr;
    std::erase_if(parent->subviews_, [this](const auto& v) { return v.get() == this; });
}

Window* View::window() const {
    const View* v = this;
    while (v->superview_ != nullptr) {
        v = v->superview_;
    }
    // Only a content view has this pointer set, so the answer is read at the root.
    return v->window_;
}

View* View::viewWithTag(long tag) {
    if (tag_ == tag) {
        return this;
    }
    for (const auto& v : subviews_) {
        if (View* found = v->viewWithTag(tag)) {
            return found;
        }
    }
    return nullptr;
}

View* View::viewWithIdentifier(std::string_view identifier) {
    for (const auto& v : subviews_) {
        if (v->identifier_ == identifier) {
            return v.get();
        }
        if (View* found = v->viewWithIdentifier(identifier)) {
            return found;
        }
    }
    return nullptr;
}

bool View::keyDown(const KeyEvent&) {
    return false;
}

bool View::respondsToAction(std::string_view) const {
    return false;
}

bool View::tryToPerform(std::string_view, UiObject&) {
    return false;
}

} // namespace plat
