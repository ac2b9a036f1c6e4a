#pragma once

#include "host/UIDRef.h"

#include <cstdint>

namespace host {

class IGraphicsPort;
class LayoutView;

// Where a drawing goes.
enum class DrawOutput { kScreen, kPrint, kExport };

// The draw context of one spread being drawn: its port, the view it is drawn for (null outside
// a view) and the output kind.
struct GraphicsData {
    IGraphicsPort* port = nullptr;
    const LayoutView* view = nullptr;
    DrawOutput output = DrawOutput::kScreen;
};

// Draw-event codes.
namespace kDrawEvent {
constexpr ClassID kBeginSpread = 10501;
constexpr ClassID kEndSpread = 10502;
constexpr ClassID kDrawShape = 10518;
} // namespace kDrawEvent

// What a draw event hands its handlers: the item being drawn (the spread for the spread
// events), a flags word (0 for an ordinary drawing, 0x800 for one of the item's own parts)
// and the draw context.
struct DrawEventData {
    UIDRef item;
    int32_t flags = 0;
    GraphicsData* context = nullptr;
};

// The output utility (0x25D1): true when the context draws for print or export.
bool IsPrintingOrExporting(const GraphicsData* context);

} // namespace host
