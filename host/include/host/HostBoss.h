#pragma once

#include "host/IPMUnknown.h"
#include "host/InterfacePtr.h"

#include <atomic>
#include <memory>
#include <vector>

namespace host {

// A boss: one host object that aggregates component implementations by interface ID and
// counts references for all of them. Created with a count of one; the last Release destroys
// the components (in reverse order of adding) and then the boss.
class HostBoss final : public IPMUnknown {
    struct PassKey {};

public:
    // How one component is destroyed: by the factory of the library that made it.
    using Destroy = void (*)(IPMUnknown*);

    static InterfacePtr<IPMUnknown> create(ClassID classID);

    HostBoss(PassKey, ClassID classID);
    ~HostBoss() override;
    HostBoss(const HostBoss&) = delete;
    HostBoss& operator=(const HostBoss&) = delete;

    IPMUnknown* QueryInterface(PMIID interfaceID) const override;
    void AddRef() const override;
    void Release() const override;

    ClassID GetClass() const { return classID_; }
    // Adds a component made for this boss; false (and the component destroyed) when the IID is
    // taken already. A boss answers its own IPMUnknown for kIID::kUnknown. `keepAlive` is held
    // until the component is destroyed: the plug-in library whose code it runs.
    bool addImplementation(PMIID iid, IPMUnknown* component, Destroy destroy,
                           std::shared_ptr<const void> keepAlive = {});
    bool hasInterface(PMIID iid) const;
    // True when a component of the boss runs code of the library (its keep-alive).
    bool usesLibrary(const void* library) const;
    long refCountForTesting() const { return refs_.load(); }

private:
    struct Slot {
        PMIID iid;
        IPMUnknown* component;
        Destroy destroy;
        std::shared_ptr<const void> keepAlive;
    };

    ClassID classID_;
    std::vector<Slot> slots_;
    mutable std::atomic<long> refs_{1};
    // The boss owns itself while it is referenced; the last Release lets go.
    mutable std::unique_ptr<HostBoss> self_;
};

} // namespace host
