#pragma once

#include "host/IPMUnknown.h"
#include "host/InterfacePtr.h"

#include <vector>

namespace host {

// The host's component on the integrator selection boss: the concrete selections it integrates.
class IIntegratorTarget : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = 0x7E5802;

    // The concrete selection bosses, in order; not counted, valid while this boss is referenced.
    virtual std::vector<IPMUnknown*> concreteSelections() const = 0;

    // The suites of interface I that the concrete selections carry, in their order.
    template <typename I>
    std::vector<InterfacePtr<I>> concreteSuites() const {
        std::vector<InterfacePtr<I>> suites;
        for (IPMUnknown* boss : concreteSelections()) {
            InterfacePtr<I> suite(boss, I::kDefaultIID);
            if (suite) {
                suites.push_back(std::move(suite));
            }
        }
        return suites;
    }
};

} // namespace host
