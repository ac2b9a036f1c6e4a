/*
 * Keeps an ordered list of child UIDs and looks it up by index or by UID; only this list changes
 * here, so a child's own parent link has to be set separately.
 */
#include "host/IHierarchy.h"

#include "host/Object.h"

#include <algorithm>

namespace host {

UIDRef IHierarchy::GetRef() const {
    return owner_ != nullptr ? owner_->GetRef() : UIDRef::gNull;
}

UID IHierarchy::GetChildUID(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= children_.size()) {
        return kInvalidUID;
    }
    return children_[static_cast<size_t>(index)];
}

int32_t IHierarchy::GetChildIndex(UID child) const {
    const auto it = std::find(children_.begin(), children_.end(), child);
    return it == children_.end() ? -1 : static_cast<int32_t>(it - children_.begin());
}

void IHierarchy::insertChild(UID child, int32_t index) {
    // An index equal to the size inserts at the end; a negative or larger one appends instead of
    // failing.
    if (index < 0 || static_cast<size_t>(index) > children_.size()) {
        children_.push_back(child);
    } else {
        children_.insert(children_.begin() + index, child);
    }
}

void IHierarchy::removeChild(UID child) {
    // Erases every occurrence of the UID and does nothing when it is absent.
    children_.erase(std::remove(children_.begin(), children_.end(), child), children_.end());
}

} // namespace host
