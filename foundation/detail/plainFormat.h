#pragma once

#include "platform/core/format.h"

#include <span>
#include <string>
#include <string_view>

// The log's and the pasteboard text's formatter: the platform's argument-checked printf-style
// formatter with "%@". A missing or mismatched argument gives "(null)" for text conversions and
// 0 for numeric ones, never undefined behaviour.
namespace qv::detail {

using FormatArg = plat::FormatArg;

inline std::string formatWithArgs(std::string_view format, std::span<const FormatArg> args) {
    return plat::formatWithArgs(format, args);
}

template <class... Args>
std::string plainFormat(std::string_view format, const Args&... args) {
    return plat::formatString(format, args...);
}

} // namespace qv::detail
