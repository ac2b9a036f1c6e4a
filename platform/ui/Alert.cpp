/*
 * Passes the stored request to the current driver, kept alive for the call, and returns its
 * answer.
 */
#include "platform/ui/Alert.h"

#include "platform/ui/Driver.h"

namespace plat {

AlertButton Alert::runModal() const {
    const auto driver = Driver::currentShared();
    return driver->runAlert(request_);
}

} // namespace plat
