/*
 * Passes the beep to whichever driver is current at the call.
 */
#include "platform/ui/sound.h"

#include "platform/ui/Driver.h"

namespace plat {

void beep() {
    Driver::currentShared()->beep();
}

} // namespace plat
