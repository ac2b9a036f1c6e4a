/*
 * Keeps the providers of each service in registration order, with the plug-in that owns them,
 * under one mutex. Counting and lookup apply the same filter, so an index below the count finds a
 * provider as long as the registry does not change in between. The two Query methods add a
 * reference that the caller must release.
 */
#include "host/ServiceRegistry.h"

#include "faults.h"

namespace host {

namespace {

// The host's own PDF export provider can be withheld by a fault switch.
template <typename Entry>
bool visible(const Entry& e, ServiceID service) {
    if (e.service != service) {
        return false;
    }
    return !(testing::faults().noPDFExportProvider && service == kService::kExportProvider &&
             e.providerClass == kCmd::kPDFExportProvider);
}

} // namespace

void ServiceRegistry::AddServiceProvider(ServiceID service, ClassID providerClass,
                                         InterfacePtr<IPMUnknown> provider, PluginID owner) {
    // Lookups call AddRef on the stored provider without a test, so a null one must not get in.
    if (!provider) {
        return;
    }
    std::lock_guard lock(mutex_);
    entries_.push_back({service, providerClass, std::move(provider), owner});
}

void ServiceRegistry::RemoveProvidersOf(PluginID owner) {
    std::vector<Entry> dropped;
    {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->owner == owner) {
                dropped.push_back(std::move(*it));
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // The references go outside the lock: a last Release runs plug-in destructors.
}

void ServiceRegistry::Clear() {
    std::vector<Entry> dropped;
    {
        std::lock_guard lock(mutex_);
        // Swapping empties the registry under the lock and leaves the releases to the end of the
        // function, after it is unlocked.
        dropped.swap(entries_);
    }
}

int32_t ServiceRegistry::GetServiceProviderCount(ServiceID service) const {
    std::lock_guard lock(mutex_);
    int32_t n = 0;
    for (const Entry& e : entries_) {
        n += visible(e, service) ? 1 : 0;
    }
    return n;
}

IPMUnknown* ServiceRegistry::QueryNthServiceProvider(ServiceID service, int32_t n) const {
    std::lock_guard lock(mutex_);
    for (const Entry& e : entries_) {
        // n goes down only for visible entries, because && stops at the others. With n = 1 the
        // first match turns it into 0 and the second one is returned; a negative n finds nothing.
        if (visible(e, service) && n-- == 0) {
            // Taken while the lock is held, so a concurrent removal cannot drop the last reference
            // before the caller has its own.
            e.provider->AddRef();
            return e.provider.get();
        }
    }
    return nullptr;
}

IPMUnknown* ServiceRegistry::QueryServiceProviderByClassID(ServiceID service,
                                                           ClassID providerClass) const {
    std::lock_guard lock(mutex_);
    for (const Entry& e : entries_) {
        if (visible(e, service) && e.providerClass == providerClass) {
            e.provider->AddRef();
            return e.provider.get();
        }
    }
    return nullptr;
}

std::vector<InterfacePtr<IPMUnknown>> ServiceRegistry::providers(ServiceID service) const {
    std::lock_guard lock(mutex_);
    std::vector<InterfacePtr<IPMUnknown>> out;
    for (const Entry& e : entries_) {
        if (visible(e, service)) {
            // Copying the pointers gives a snapshot that holds its own references, so the caller
            // can run providers without the lock even if they are removed meanwhile.
            out.push_back(e.provider);
        }
    }
    return out;
}

} // namespace host
