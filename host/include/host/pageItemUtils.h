#pragma once

#include "host/CommandData.h"
#include "host/Geometry.h"
#include "host/UIDList.h"

#include <optional>

// Questions about page items: kind, place, bounds and attributes. A reference without an open
// database, or to an object of another kind, gets the empty answer.
namespace host {

struct GraphicAttributes;

bool isTextFrame(const UIDRef& item);
bool isGraphicFrame(const UIDRef& item);
bool isGroupFrame(const UIDRef& item);
// Placed content (image or PDF page).
bool isGraphic(const UIDRef& item);
// Anchored in text: a frame whose parent is an inline wrapper.
bool isInlineFrame(const UIDRef& item);
bool isLineFrame(const UIDRef& item);
bool isPageItem(const UIDRef& item);

// The multi-column item and story of a text frame; 0 for other items.
UID textHolderForFrame(const UIDRef& frame);
UID storyForFrame(const UIDRef& frame);

// Walking up the hierarchy; 0 when not found.
UID spreadLayerForItem(const UIDRef& item);
UID spreadForItem(const UIDRef& item);
// The page containing the item's centre, else 0.
UID ownerPage(const UIDRef& item);

// Path bounds in pasteboard coordinates; nothing for objects without geometry.
std::optional<PMRect> pathBounds(const UIDRef& item);
// Path bounds widened by the stroke as it is aligned.
std::optional<PMRect> strokeBounds(const UIDRef& item);
// The frame's graphic attributes; null for items without them.
GraphicAttributes* graphicAttributes(const UIDRef& item);

// The geometry facade, each change one command: moves and resizes so the path bounds (or the
// stroke bounds) become `bounds`; moves a list by a displacement.
ErrorCode setItemBounds(const UIDRef& item, const PMRect& bounds, bool boundsIncludeStroke = false);
ErrorCode moveItemsBy(const UIDList& items, PMPoint delta);
// The graphic-attribute facade: one command setting non-printing on the list.
ErrorCode setNonPrinting(const UIDList& items, bool nonPrinting);
// The object style utility: one command that records the style on the frames and applies the
// fill, stroke and weight it sets.
ErrorCode applyObjectStyle(const UIDList& items, UID style);
// The path utility: a new rectangle on a spread layer, bounds in pasteboard coordinates; the
// empty reference when the command fails.
UIDRef newRectangle(const UIDRef& parent, const PMRect& bounds,
                    INewPageItemCmdData::GraphicAttrType attrType);

} // namespace host
