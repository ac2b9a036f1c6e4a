#pragma once

#include "platform/core/Value.h"

#include <string>

namespace qv::detail {

// The platform's description of a value: strings as they are, numbers in decimal, arrays as
// "(\n    a,\n    b\n)", dictionaries as "{\n    key = value;\n}", data as "{length = n, ...}".
std::string describeValue(const plat::Value& value);

} // namespace qv::detail
