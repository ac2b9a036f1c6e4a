/*
 * Gives the update call an empty default, so overriding is optional.
 */
#include "platform/ui/MenuDelegate.h"

namespace plat {

void MenuDelegate::menuNeedsUpdate(Menu&) {}

} // namespace plat
