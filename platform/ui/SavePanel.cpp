/*
 * Runs the panel by asking the current driver for a path.
 */
#include "platform/ui/SavePanel.h"

#include "platform/ui/Driver.h"

namespace plat {

long SavePanel::runModal() {
    auto driver = Driver::currentShared();
    // A cancelled run also clears the path of an earlier one.
    chosen_ = driver->runSavePanel(*this);
    return chosen_ ? kOK : kCancel;
}

} // namespace plat
