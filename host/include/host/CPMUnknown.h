#pragma once

#include "host/IPMUnknown.h"

namespace host {

// The base of a component implementation: it keeps the boss that aggregates it and sends
// queries and reference counting there, so all interfaces of one boss live and die together.
template <typename I>
class CPMUnknown : public I {
public:
    explicit CPMUnknown(IPMUnknown* boss) : boss_(boss) {}
    virtual ~CPMUnknown() = default;
    CPMUnknown(const CPMUnknown&) = delete;
    CPMUnknown& operator=(const CPMUnknown&) = delete;

    IPMUnknown* QueryInterface(PMIID interfaceID) const override {
        return boss_->QueryInterface(interfaceID);
    }
    void AddRef() const override { boss_->AddRef(); }
    void Release() const override { boss_->Release(); }

    IPMUnknown* boss() const { return boss_; }

private:
    IPMUnknown* boss_; // the boss owns this component and outlives it
};

} // namespace host
