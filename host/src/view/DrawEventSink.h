#pragma once

#include "host/Types.h"

typedef struct _cairo cairo_t;

namespace host::detail {

// Hears of a drawing as it goes, to send the draw events: each call's context has pasteboard
// coordinates (an anchored frame's own, inside its line). Main thread, or the export thread
// while the main thread waits for it.
class DrawEventSink {
public:
    virtual ~DrawEventSink() = default;
    virtual void beginSpread(cairo_t* cr, UID spread) = 0;
    // After the item's own shape (groups: each member).
    virtual void drewItem(cairo_t* cr, UID item) = 0;
    virtual void endSpread(cairo_t* cr, UID spread) = 0;
};

} // namespace host::detail
