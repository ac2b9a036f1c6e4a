#pragma once

#include "host/Types.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The host resource definitions of one plug-in (Resources beside its library, file
// host-resources.json): which bosses carry which implementations, what it adds to host bosses,
// which services it provides and its menu entries.
//
//   { "format": "qvhost-resources", "version": 1, "pluginID": "0x1598A0",
//     "bosses":   [ { "classID": "0x1598A2", "interfaces": [ { "iid": "0x161E",
//                                                              "implID": "0x1598A3" } ] } ],
//     "addIns":   [ { "classID": <host boss>, "interfaces": [ ... ] } ],
//     "services": [ { "serviceID": "0x16300", "implID": "0x1598A1", "iid": <optional> } ],
//     "menus":    [ { "actionID": "0x1598A1", "titleKey": "showPalette", "checkable": true,
//                     "component": <class ID of a boss with the action component> } ] }
//
// IDs are JSON integers or "0x" hexadecimal strings. Unknown keys are errors, so that a typo
// never silently drops a component.
struct HostResources {
    struct Interface {
        PMIID iid = 0;
        ImplementationID implID = 0;
    };
    struct Boss {
        ClassID classID = 0;
        std::vector<Interface> interfaces;
    };
    struct Service {
        ServiceID serviceID = 0;
        ImplementationID implID = 0;
        // The IID the implementation answers to; 0 takes the service's own interface.
        PMIID iid = 0;
    };
    struct Menu {
        ActionID actionID = 0;
        std::string titleKey;
        bool checkable = false;
        ClassID component = 0;
    };
    struct Limits {
        std::size_t maxBytes = 1 << 20; // a resource file is a few kilobytes
        int maxDepth = 16;              // the schema nests four levels deep
        std::size_t maxEntries = 4096;  // per list, far above any plug-in's need
    };

    PluginID pluginID = 0;
    std::vector<Boss> bosses;
    std::vector<Boss> addIns;
    std::vector<Service> services;
    std::vector<Menu> menus;

    // Parses and validates; nothing and a message naming the fault on bad input.
    static std::optional<HostResources> parse(std::string_view text, const Limits& limits,
                                              std::string& error);
};

} // namespace host
