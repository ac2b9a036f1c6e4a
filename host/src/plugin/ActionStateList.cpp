/*
 * Keeps actions with their states, addressed by zero-based index. Reads and writes share one
 * bounds check, so an index outside the list reads as action 0 or kDisabled_Unselected, and a
 * write there does nothing.
 */
#include "host/ActionStateList.h"

namespace host {

const ActionStateList::Entry* ActionStateList::at(int32_t n) const {
    if (n < 0 || static_cast<std::size_t>(n) >= entries_.size()) {
        return nullptr;
    }
    return &entries_[static_cast<std::size_t>(n)];
}

int32_t ActionStateList::Length() const {
    return static_cast<int32_t>(entries_.size());
}

ActionID ActionStateList::GetNthAction(int32_t n) const {
    const Entry* e = at(n);
    return e ? e->action : 0;
}

int16_t ActionStateList::GetNthActionState(int32_t n) const {
    const Entry* e = at(n);
    return e ? e->state : kDisabled_Unselected;
}

void ActionStateList::SetNthActionState(int32_t n, int16_t state) {
    // The const entry serves only to work out the index of the writable one.
    if (const Entry* e = at(n)) {
        entries_[static_cast<std::size_t>(e - entries_.data())].state = state;
    }
}

void ActionStateList::AddAction(ActionID action, int16_t state) {
    entries_.push_back({action, state});
}

} // namespace host
