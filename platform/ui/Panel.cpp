/*
 * Keeps the floating flag and the window level in step.
 */
#include "platform/ui/Panel.h"

namespace plat {

void Panel::setFloatingPanel(bool floating) {
    floating_ = floating;
    setLevel(floating ? Level::kFloating : Level::kNormal);
}

} // namespace plat
