#include "platform/ui/NibOwner.h"

namespace plat {

NibOwner::OutletResult NibOwner::setOutlet(std::string_view name,
                                           const std::shared_ptr<UiObject>& object) {
    auto it = outlets_.find(name);
    if (it == outlets_.end()) {
        return OutletResult::kAbsent;
    }
    return it->second(object);
}

bool NibOwner::performAction(std::string_view action, UiObject& sender) {
    auto it = actions_.find(action);
    if (it == actions_.end()) {
        return false;
    }
    // The handler may replace the action table (a re-load); run a copy.
    auto handler = it->second;
    handler(sender);
    return true;
}

} // namespace plat
