/*
 * Searches the list from the front for a UID; -1 means it is absent.
 */
#include "host/UIDList.h"

#include <algorithm>

namespace host {

int32_t UIDList::Location(UID uid) const {
    const auto it = std::find(uids_.begin(), uids_.end(), uid);
    return it == uids_.end() ? -1 : static_cast<int32_t>(it - uids_.begin());
}

} // namespace host
