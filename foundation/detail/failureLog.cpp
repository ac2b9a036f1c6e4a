#include "foundation/detail/failureLog.h"

#include "foundation/log.h"

#include <string>

namespace qv::detail {

void logFailure(std::string_view message) {
    if (!loggingEnabled()) {
        return; // nothing is copied or formatted while the log is off
    }
    // The message carries outside text (paths, the platform's reasons): shown, never a format.
    logError(std::string(message));
}

} // namespace qv::detail
