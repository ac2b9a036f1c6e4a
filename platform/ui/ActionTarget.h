#pragma once

#include "platform/ui/Observable.h"

#include <string_view>

namespace plat {

class UiObject;

// Receives the actions of controls and menu items, by action name ("doControl:").
class ActionTarget : public Observable {
public:
    // False when the target has no action of that name.
    virtual bool performAction(std::string_view action, UiObject& sender) = 0;
};

} // namespace plat
