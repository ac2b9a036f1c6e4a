#pragma once

#include "host/UIDList.h"

#include <cstdint>
#include <optional>

namespace host {

// The text focus of a concrete selection: the text model and the selected range in story
// indexes (start = end for a caret).
struct TextFocus {
    UIDRef textModel;
    int32_t start = 0;
    int32_t end = 0;
};

// What a concrete selection selects in a layout: the page items in selection order.
class ILayoutTarget {
public:
    virtual ~ILayoutTarget() = default;
    virtual UIDList GetUIDList() const = 0;
};

// What a concrete selection selects in text; nothing when there is no focus.
class ITextTarget {
public:
    virtual ~ITextTarget() = default;
    virtual std::optional<TextFocus> QueryTextFocus() const = 0;
};

} // namespace host
