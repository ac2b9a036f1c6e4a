#include "foundation/detail/failureLog.h"

namespace qv::detail {

void logFailure(std::string_view) {}

} // namespace qv::detail
