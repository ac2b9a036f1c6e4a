#pragma once

#include <memory>
#include <string>

namespace plat {

// Root of the toolkit's objects (views, windows, menus, menu items). They are shared like the
// platform's reference-counted objects: create them with std::make_shared.
class UiObject : public std::enable_shared_from_this<UiObject> {
public:
    UiObject() = default;
    UiObject(const UiObject&) = delete;
    UiObject& operator=(const UiObject&) = delete;
    virtual ~UiObject() = default;

    // The kind's name as nib files and transcripts write it ("button", "panel", ...).
    virtual std::string kindName() const = 0;
    // Called once on every object a nib made, after the whole nib is built and connected.
    virtual void awakeFromNib() {}
};

} // namespace plat
