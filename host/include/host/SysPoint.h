#pragma once

#include <cstdint>

namespace host {

// A point in screen coordinates, as the host passes it to actions and events.
struct SysPoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const SysPoint&) const = default;
};

} // namespace host
