#pragma once

#include <memory>

namespace plat {

// Base of every object that the toolkit refers to without owning it (targets, delegates, data
// sources). A reference taken through ObservedPtr reads as null once the object is gone, so a
// control never calls a destroyed owner.
class Observable {
public:
    Observable() : token_(std::make_shared<char>(0)) {}
    // A copy is a different object with its own lifetime.
    Observable(const Observable&) : token_(std::make_shared<char>(0)) {}
    Observable& operator=(const Observable&) { return *this; }
    virtual ~Observable() = default;

    std::weak_ptr<void> lifetimeToken() const { return token_; }

private:
    std::shared_ptr<char> token_;
};

// A non-owning pointer that turns null when its target is destroyed.
template <typename T>
class ObservedPtr {
public:
    ObservedPtr() = default;
    ObservedPtr(T* target) // NOLINT: implicit, as a plain pointer would be
        : target_(target), token_(target ? static_cast<const Observable*>(target)->lifetimeToken()
                                         : std::weak_ptr<void>()) {}

    T* get() const { return token_.expired() ? nullptr : target_; }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const T* other) const { return get() == other; }

private:
    T* target_ = nullptr;
    std::weak_ptr<void> token_;
};

} // namespace plat
