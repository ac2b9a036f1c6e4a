#pragma once

#include "host/CommandData.h"
#include "host/Geometry.h"
#include "host/IDataBase.h"

#include <map>
#include <optional>

namespace host {
class IDocument;
class IMultiColumnItem;
class ISplineItem;
} // namespace host

// Changes of the layout model that keep its links consistent; commands and the document
// builder are made of these.
namespace host::detail {

// Puts child under parent at index (-1 = top), taking it from its old parent first.
void attach(IDataBase* db, UID parent, UID child, int32_t index = -1);
void detach(IDataBase* db, UID child);

struct CopySession;

// Removes a page item with everything below it. Placed content takes its link along; a story
// goes when its last frame goes; a frame anchored in text goes with its anchor character.
void deletePageItem(IDataBase* db, UID item);
// Copies a page item with everything below it under parent (0 = none), labels included.
// Stories are copied once per session, inlines and all (frames of one story in the set share
// the copy and keep their thread order); links follow their content. Returns the new UID.
UID copyPageItem(IDataBase* db, UID item, UID parent, CopySession& session);

// The document skeleton: workspace with stock swatches, base styles, stroke types, the pages
// layer and "Layer 1", one spread with one page.
IDocument* buildNewDocument(IDataBase* db, const PMString& name);
// A spread with pages side by side at position (-1 = end), its spread layers, and the spreads
// restacked down the pasteboard.
UID newSpread(IDocument* doc, int32_t position, int32_t pageCount, PMReal width, PMReal height);
void restackSpreads(IDocument* doc);
// A document layer at position (-1 = end) with a spread layer on every spread.
UID newDocLayer(IDocument* doc, const NewLayerCmdData& data);
void deleteDocLayer(IDocument* doc, UID layer);

// A spline frame on a spread layer; bounds in the spread's coordinates.
ISplineItem* newSplineItem(IDataBase* db, UID spreadLayer, const PMRect& bounds, PathKind kind,
                           ContentType content, INewPageItemCmdData::GraphicAttrType attrs);
// Gives a spline frame text content: a multi-column item, its inner frames and a new story.
void makeTextFrame(ISplineItem* frame, const std::u16string& text);
// Inner frames follow the column count.
void syncColumns(IMultiColumnItem* holder);

// Bounds in the coordinates of the item's spread (or its own, for items on no spread).
std::optional<PMRect> localBounds(const IDataBase* db, UID item);
PMMatrix toPasteboard(const IDataBase* db, UID item);
UID spreadOf(const IDataBase* db, UID item);
// Geometry changes in spread coordinates; kInvalidItem for items that follow their frame.
ErrorCode setLocalBounds(IDataBase* db, UID item, const PMRect& bounds);
ErrorCode moveLocal(IDataBase* db, UID item, PMPoint delta);
// The outer extent of the stroke on each side.
PMReal strokeOutset(const IDataBase* db, UID item);

} // namespace host::detail
