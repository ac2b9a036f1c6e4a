/*
 * Default answers for a delegate that overrides nothing: the window may close, and the notice of
 * its closing does nothing.
 */
#include "platform/ui/WindowDelegate.h"

namespace plat {

bool WindowDelegate::windowShouldClose(Window&) {
    return true;
}
void WindowDelegate::windowWillClose(Window&) {}

} // namespace plat
