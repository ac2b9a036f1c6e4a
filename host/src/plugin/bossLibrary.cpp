/*
 * Tells whether a component's boss uses a library, by fetching its kUnknown interface and casting
 * that to HostBoss; null or another class gives false.
 */
#include "plugin/bossLibrary.h"

#include "host/HostBoss.h"
#include "host/InterfacePtr.h"

namespace host::detail {

bool componentUsesLibrary(const IPMUnknown* component, const void* library) {
    if (component == nullptr) {
        return false;
    }
    InterfacePtr<IPMUnknown> boss(component, kIID::kUnknown);
    const auto* hostBoss = dynamic_cast<const HostBoss*>(boss.get());
    return hostBoss != nullptr && hostBoss->usesLibrary(library);
}

} // namespace host::detail
