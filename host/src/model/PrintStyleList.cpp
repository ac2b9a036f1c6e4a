/*
 * Reads names and refs of print styles by position and finds a position by exact name. An index
 * outside the list gives an empty name or the null ref, and an unknown name gives -1.
 */
#include "host/PrintStyleList.h"

#include <utility>

namespace host {

PMString PrintStyleList::GetNthStyleName(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) {
        return PMString();
    }
    return PMString(entries_[static_cast<size_t>(index)].name);
}

UIDRef PrintStyleList::GetNthStyleRef(int32_t index) const {
    if (index < 0 || static_cast<size_t>(index) >= entries_.size()) {
        return UIDRef::gNull;
    }
    return entries_[static_cast<size_t>(index)].ref;
}

int32_t PrintStyleList::FindByName(const PMString& name) const {
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].name == name.text()) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

} // namespace host
