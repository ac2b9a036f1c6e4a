#pragma once

#include "platform/ui/Observable.h"

namespace plat {

class Menu;

// Told before a menu is shown, so it can fill or update its items.
class MenuDelegate : public Observable {
public:
    virtual void menuNeedsUpdate(Menu& menu);
};

} // namespace plat
