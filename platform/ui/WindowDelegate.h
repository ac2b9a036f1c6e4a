#pragma once

#include "platform/ui/Observable.h"

namespace plat {

class Window;

// Told about a window's closing.
class WindowDelegate : public Observable {
public:
    // Asked by performClose (a person's close); false keeps the window open.
    virtual bool windowShouldClose(Window& window);
    // Once per closing of the window, before it leaves the screen.
    virtual void windowWillClose(Window& window);
};

} // namespace plat
