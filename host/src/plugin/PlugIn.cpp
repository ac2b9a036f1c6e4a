/*
 * Holds a plug-in's ID and its fixed-size table of component factories. Factories are added one by
 * one, and the host later reads them by index.
 */
#include "host/PlugIn.h"

namespace host {

PluginID PlugIn::GetPluginID() const {
    return id_;
}

void PlugIn::SetPluginID(PluginID id) {
    id_ = id;
}

std::size_t PlugIn::GetFactoryCount() const {
    return count_;
}

const InterfaceFactoryEntry* PlugIn::GetNthFactory(std::size_t n) const {
    return n < count_ ? &factories_[n] : nullptr;
}

bool PlugIn::HasRegistrationError() const {
    return registrationError_;
}

bool PlugIn::RegisterFactory(const InterfaceFactoryEntry& entry) {
    bool taken = false;
    for (std::size_t i = 0; i < count_; ++i) {
        taken = taken || factories_[i].implID == entry.implID;
    }
    if (taken || count_ == kMaxFactories || !entry.create || !entry.destroy) {
        // The flag is not cleared again, so one refused entry still shows after later ones
        // succeed.
        registrationError_ = true;
        return false;
    }
    factories_[count_++] = entry;
    return true;
}

} // namespace host
