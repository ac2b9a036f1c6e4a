#pragma once

#include "host/Types.h"

#include <pango/pangocairo.h>

#include <memory>
#include <string>

namespace host::detail {

struct GObjectUnrefLayout {
    void operator()(PangoLayout* layout) const { g_object_unref(layout); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectUnrefLayout>;

// A layout of one line of text in the family at an absolute size in points, measured without
// hinting (as the composer measures), on this thread's font context.
LayoutPtr labelLayout(const std::string& family, PMReal size, const std::string& utf8);

// Sizes outside these are not drawn: far below any readable label, far above any page.
inline constexpr PMReal kMinLabelSize = 0.01;
inline constexpr PMReal kMaxLabelSize = 10000;

} // namespace host::detail
