#pragma once

#include "host/CPMUnknown.h"
#include "host/IK2ServiceProvider.h"

namespace host {

// The SDK's base of a service provider: a nameless provider of no service; subclasses answer
// what differs.
class CServiceProvider : public CPMUnknown<IK2ServiceProvider> {
public:
    using CPMUnknown::CPMUnknown;

    // IK2ServiceProvider:
    void GetName(PMString* name) override {
        if (name != nullptr) {
            *name = PMString();
        }
    }
    ServiceID GetServiceID() override { return 0; }
    bool IsDefaultServiceProvider() override { return false; }
    InstancePerX GetInstantiationPolicy() override { return kInstancePerSession; }
    bool HasMultipleIDs() const override { return false; }
    void GetServiceIDs(K2Vector<ServiceID>& serviceIDs) override {
        if (ServiceID id = GetServiceID()) {
            serviceIDs.push_back(id);
        }
    }
    int32_t GetThreadingPolicy() const override { return 0; }
};

} // namespace host
