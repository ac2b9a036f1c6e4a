#pragma once

#include "host/IPMUnknown.h"

#include <utility>

namespace host {

// Holds one counted reference to an interface of a boss and releases it at the end.
// I must derive from IPMUnknown; the querying form needs I::kDefaultIID.
template <typename I>
class InterfacePtr {
public:
    InterfacePtr() = default;
    // Adopts a reference that a Query... call already counted.
    explicit InterfacePtr(I* adopted) : p_(adopted) {}
    // Asks `from` for the interface; null when `from` is null or lacks it.
    InterfacePtr(const IPMUnknown* from, PMIID iid)
        : p_(from ? static_cast<I*>(from->QueryInterface(iid)) : nullptr) {}
    explicit InterfacePtr(const IPMUnknown* from) : InterfacePtr(from, I::kDefaultIID) {}

    InterfacePtr(const InterfacePtr& other) : p_(other.p_) {
        if (p_) {
            p_->AddRef();
        }
    }
    InterfacePtr(InterfacePtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    InterfacePtr& operator=(InterfacePtr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~InterfacePtr() { reset(); }

    I* get() const { return p_; }
    I* operator->() const { return p_; }
    I& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

    // Gives up the reference without releasing it.
    I* forget() { return std::exchange(p_, nullptr); }
    void reset() {
        if (I* p = std::exchange(p_, nullptr)) {
            p->Release();
        }
    }

private:
    I* p_ = nullptr;
};

} // namespace host
