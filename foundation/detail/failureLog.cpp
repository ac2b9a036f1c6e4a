#include "foundation/detail/failureLog.h"

namespace qv::detail {

void logFailure(std::string_view message) {
    // TODO(#5): write to the log file
    static_cast<void>(message);
}

} // namespace qv::detail
