#pragma once

#include "host/Types.h"

#include <string>
#include <vector>

namespace host {

// The loaded plug-ins: plug-in ID -> name and bundle folder. A plug-in asks it for its own
// bundle at start-up.
class PlugInList {
public:
    // False when the ID is listed already.
    bool add(PluginID id, std::string name, std::string bundlePath);
    void remove(PluginID id);

    int32_t GetPluginCount() const;
    PluginID GetNthPluginID(int32_t n) const; // 0 out of range
    bool IsLoaded(PluginID id) const;
    // The bundle folder's path; empty for an unknown ID.
    std::string GetBundlePath(PluginID id) const;
    std::string GetPluginName(PluginID id) const;

private:
    struct Entry {
        PluginID id;
        std::string name;
        std::string bundlePath;
    };
    const Entry* find(PluginID id) const;
    std::vector<Entry> entries_;
};

} // namespace host
