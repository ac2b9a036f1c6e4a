/*
 * Implements a reference-counted object put together at run time from components, each stored
 * under an interface ID. Components share the boss's count, so a reference to one keeps all of
 * them alive. When the count reaches zero the boss deletes itself and its components, newest
 * first.
 */
#include "host/HostBoss.h"

#include <algorithm>

namespace host {

InterfacePtr<IPMUnknown> HostBoss::create(ClassID classID) {
    auto owned = std::make_unique<HostBoss>(PassKey{}, classID);
    HostBoss* boss = owned.get();
    // The boss owns itself from here until the last Release.
    boss->self_ = std::move(owned);
    return InterfacePtr<IPMUnknown>(boss);
}

HostBoss::HostBoss(PassKey, ClassID classID) : classID_(classID) {}

HostBoss::~HostBoss() {
    // Components may still call AddRef/Release on the boss from their destructors; the count
    // is zero by now, so keep it from reaching the self-destruction again.
    refs_.store(1 << 20);
    while (!slots_.empty()) {
        // The slot leaves the list before its component is destroyed, so a QueryInterface made
        // from that destructor cannot find it.
        Slot slot = std::move(slots_.back());
        slots_.pop_back();
        slot.destroy(slot.component);
        // slot.keepAlive goes last, after the code that destroyed the component.
    }
}

IPMUnknown* HostBoss::QueryInterface(PMIID interfaceID) const {
    if (interfaceID == kIID::kUnknown) {
        AddRef();
        return const_cast<HostBoss*>(this);
    }
    for (const Slot& slot : slots_) {
        if (slot.iid == interfaceID) {
            AddRef();
            return slot.component;
        }
    }
    return nullptr;
}

void HostBoss::AddRef() const {
    refs_.fetch_add(1);
}

void HostBoss::Release() const {
    if (refs_.fetch_sub(1) == 1) {
        // Moving self_ into a local lets the boss be deleted at the end of this block; nothing may
        // touch a member after that.
        std::unique_ptr<HostBoss> last = std::move(self_);
    }
}

bool HostBoss::addImplementation(PMIID iid, IPMUnknown* component, Destroy destroy,
                                 std::shared_ptr<const void> keepAlive) {
    if (!component || !destroy) {
        return false;
    }
    // kUnknown is refused because QueryInterface answers it with the boss itself. From here on the
    // component belongs to the boss, so a refusal destroys it.
    if (iid == kIID::kUnknown || hasInterface(iid)) {
        destroy(component);
        return false;
    }
    try {
        slots_.push_back({iid, component, destroy, std::move(keepAlive)});
    } catch (...) {
        destroy(component);
        return false;
    }
    return true;
}

bool HostBoss::hasInterface(PMIID iid) const {
    for (const Slot& slot : slots_) {
        if (slot.iid == iid) {
            return true;
        }
    }
    return false;
}

bool HostBoss::usesLibrary(const void* library) const {
    return library != nullptr &&
           std::any_of(slots_.begin(), slots_.end(),
                       [library](const Slot& s) { return s.keepAlive.get() == library; });
}

} // namespace host
