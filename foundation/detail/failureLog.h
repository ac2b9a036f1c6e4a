#pragma once

#include <string_view>

namespace qv::detail {

// The one road by which the text and path utilities report a failure ("<path>: <reason>",
// "\t\t#### <reason>"). The utilities never raise or alert; the text is for the log only.
void logFailure(std::string_view message);

} // namespace qv::detail
