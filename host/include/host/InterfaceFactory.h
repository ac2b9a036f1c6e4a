#pragma once

#include "host/PlugIn.h"

#include <memory>

namespace host {

// Registers the factory of component class Impl under an implementation ID in this library's
// gPlugIn. Use as a namespace-scope static:
//   static host::InterfaceFactory<MyAction> gMyActionFactory(kMyActionImpl);
// Impl must be constructible from the boss (IPMUnknown*).
template <typename Impl>
class InterfaceFactory {
public:
    explicit InterfaceFactory(ImplementationID implID) {
        gPlugIn.RegisterFactory({implID, &create, &destroy, sizeof(Impl)});
    }

private:
    static IPMUnknown* create(IPMUnknown* boss) noexcept {
        try {
            return std::make_unique<Impl>(boss).release();
        } catch (...) {
            return nullptr;
        }
    }
    static void destroy(IPMUnknown* component) noexcept {
        std::unique_ptr<Impl> owned(static_cast<Impl*>(component));
    }
};

} // namespace host
