#pragma once

#include "host/IPMUnknown.h"
#include "host/PMString.h"

#include <cstdint>

namespace host {

// A named service provider: what the host asks a plug-in's provider about itself and the
// services it offers.
class IK2ServiceProvider : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = kIID::kK2ServiceProvider;

    enum InstancePerX { kInstancePerSession = 0, kInstancePerUse = 1 };

    virtual void GetName(PMString* name) = 0;
    // The one service ID of a provider with a single ID; 0 for none.
    virtual ServiceID GetServiceID() = 0;
    virtual bool IsDefaultServiceProvider() = 0;
    virtual InstancePerX GetInstantiationPolicy() = 0;
    virtual bool HasMultipleIDs() const = 0;
    // Adds the provider's service IDs to the list.
    virtual void GetServiceIDs(K2Vector<ServiceID>& serviceIDs) = 0;
    // 0: called on the main thread only.
    virtual int32_t GetThreadingPolicy() const = 0;
};

} // namespace host
