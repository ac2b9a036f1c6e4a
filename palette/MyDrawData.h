#pragma once

#include "host/UIDRef.h"

#include <cstdint>

namespace qv {

// What the label drawing needs of one page item: its data-node "frameNum" and "omr".
struct MyDrawData {
    host::UIDRef item;
    std::int32_t frameNum = 0;
    std::int32_t omr = 0;
};

} // namespace qv
