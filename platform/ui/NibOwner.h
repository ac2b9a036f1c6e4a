#pragma once

#include "platform/ui/ActionTarget.h"
#include "platform/ui/UiObject.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace plat {

// The object a nib is loaded for ("file's owner"). It names its outlets and actions; the loader
// binds the nib's connections to them by name and then calls awakeFromNib. Outlets that the
// owner does not name are skipped, so one nib can serve owners with different outlets.
class NibOwner : public ActionTarget {
public:
    enum class OutletResult { kBound, kAbsent, kWrongKind };

    NibOwner() = default;
    // Registered handlers point at this object: owners are not copied.
    NibOwner(const NibOwner&) = delete;
    NibOwner& operator=(const NibOwner&) = delete;

    virtual OutletResult setOutlet(std::string_view name, const std::shared_ptr<UiObject>& object);
    bool hasOutlet(std::string_view name) const { return outlets_.count(name) != 0; }
    bool hasAction(std::string_view name) const { return actions_.count(name) != 0; }
    // Called once all connections of a loaded nib are made.
    virtual void awakeFromNib() {}

    // ActionTarget: runs the registered action.
    bool performAction(std::string_view action, UiObject& sender) override;

protected:
    // A strong outlet: the owner keeps the object.
    template <typename T>
    void addOutlet(std::string name, std::shared_ptr<T>& slot) {
        outlets_[std::move(name)] = [&slot](const std::shared_ptr<UiObject>& object) {
            auto typed = std::dynamic_pointer_cast<T>(object);
            if (object && !typed) {
                return OutletResult::kWrongKind;
            }
            slot = std::move(typed);
            return OutletResult::kBound;
        };
    }
    // A weak outlet: something else (the window's view tree) keeps the object.
    template <typename T>
    void addOutlet(std::string name, std::weak_ptr<T>& slot) {
        outlets_[std::move(name)] = [&slot](const std::shared_ptr<UiObject>& object) {
            auto typed = std::dynamic_pointer_cast<T>(object);
            if (object && !typed) {
                return OutletResult::kWrongKind;
            }
            slot = typed;
            return OutletResult::kBound;
        };
    }
    void addAction(std::string name, std::function<void(UiObject& sender)> handler) {
        actions_[std::move(name)] = std::move(handler);
    }

private:
    std::map<std::string, std::function<OutletResult(const std::shared_ptr<UiObject>&)>,
             std::less<>>
        outlets_;
    std::map<std::string, std::function<void(UiObject&)>, std::less<>> actions_;
};

} // namespace plat
