#pragma once

#include <string_view>

namespace qv::detail {

// Where parser and conversion failures of the record accessors go: the log file, when logging
// is on. TODO(#5): route to logError once the log file exists; until then failures are dropped
// here (the callers' results already say that something failed).
void logFailure(std::string_view description);

} // namespace qv::detail
