/*
 * Records the loaded plug-ins with their names and bundle paths, in the order they were added.
 * Lookups go by ID or by index, and a miss gives 0, false or an empty string instead of an error.
 */
#include "host/PlugInList.h"

namespace host {

// The pointer is good only until the list next changes, so the getters copy what they need from
// it.
const PlugInList::Entry* PlugInList::find(PluginID id) const {
    for (const Entry& e : entries_) {
        if (e.id == id) {
            return &e;
        }
    }
    return nullptr;
}

bool PlugInList::add(PluginID id, std::string name, std::string bundlePath) {
    // A repeated ID leaves the first entry as it was.
    if (find(id)) {
        return false;
    }
    entries_.push_back({id, std::move(name), std::move(bundlePath)});
    return true;
}

void PlugInList::remove(PluginID id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

int32_t PlugInList::GetPluginCount() const {
    return static_cast<int32_t>(entries_.size());
}

PluginID PlugInList::GetNthPluginID(int32_t n) const {
    if (n < 0 || static_cast<std::size_t>(n) >= entries_.size()) {
        return 0;
    }
    return entries_[static_cast<std::size_t>(n)].id;
}

bool PlugInList::IsLoaded(PluginID id) const {
    return find(id) != nullptr;
}

std::string PlugInList::GetBundlePath(PluginID id) const {
    const Entry* e = find(id);
    return e ? e->bundlePath : std::string();
}

std::string PlugInList::GetPluginName(PluginID id) const {
    const Entry* e = find(id);
    return e ? e->name : std::string();
}

} // namespace host
