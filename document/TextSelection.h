#pragma once

#include "host/UIDRef.h"

#include <cstdint>

namespace qv {

// The current text selection: the story's first frame, the story, and the selected range in
// story indexes (a caret is an empty range). All zero for none.
struct TextSelection {
    host::UIDRef frame;
    host::UIDRef story;
    std::int32_t start = 0;
    std::int32_t end = 0;
};

} // namespace qv
