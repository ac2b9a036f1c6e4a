#pragma once

#include "host/InterfacePtr.h"

#include <mutex>
#include <vector>

namespace host {

// Service providers per service ID, in registration order. Each provider is a boss; the
// registry holds a reference to it. Safe to query from the export thread.
class ServiceRegistry {
public:
    void AddServiceProvider(ServiceID service, ClassID providerClass,
                            InterfacePtr<IPMUnknown> provider, PluginID owner = 0);
    // Drops the providers a plug-in registered (before it is unloaded).
    void RemoveProvidersOf(PluginID owner);
    void Clear();

    int32_t GetServiceProviderCount(ServiceID service) const;
    // A counted reference to the n-th provider of the service (0-based), or null.
    IPMUnknown* QueryNthServiceProvider(ServiceID service, int32_t n) const;
    // A counted reference to the first provider of the service with that class, or null.
    IPMUnknown* QueryServiceProviderByClassID(ServiceID service, ClassID providerClass) const;
    // Counted references to every provider of the service, for callers that walk them all.
    std::vector<InterfacePtr<IPMUnknown>> providers(ServiceID service) const;

private:
    struct Entry {
        ServiceID service;
        ClassID providerClass;
        InterfacePtr<IPMUnknown> provider;
        PluginID owner;
    };
    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

} // namespace host
