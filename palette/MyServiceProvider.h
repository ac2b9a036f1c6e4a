#pragma once

#include "host/CServiceProvider.h"

namespace qv {

// The plug-in's named service provider: "Quorvane", offering no service of its own.
class MyServiceProvider : public host::CServiceProvider {
public:
    using CServiceProvider::CServiceProvider;

    // CServiceProvider:
    void GetName(host::PMString* name) override;
    host::ServiceID GetServiceID() override { return 0; }
    bool IsDefaultServiceProvider() override { return false; }
    InstancePerX GetInstantiationPolicy() override { return kInstancePerSession; }
    bool HasMultipleIDs() const override { return true; }
    void GetServiceIDs(host::K2Vector<host::ServiceID>&) override {}
};

} // namespace qv
