#pragma once

#include "foundation/textUtils.h"
#include "host/CommandData.h"
#include "host/Geometry.h"
#include "host/IDFile.h"
#include "host/ILink.h"
#include "host/UIDList.h"

namespace host {
class IDocument;
class IWaxStrand;
} // namespace host

// The wider toolbox over page items: links, object styles, colours and strokes, text frames,
// groups, the clipboard, moving and creating, and debug dumps. Each change is one host command
// or facade call processed at once; results are host error codes (0 success) unless stated.
// References without a database name nothing and get the empty answer.
namespace qv {

// Links.
// The item that shows the link; with `outer` its parent, the frame holding it.
host::UIDRef frameForLink(const host::UIDRef& link, bool outer);
// The first link of the frame's content; the empty reference without content or link.
host::UIDRef linkForFrame(const host::UIDRef& frame);
// Embeds the link of the frame's content; `frame` becomes the content's reference.
void embedLinkForFrame(host::UIDRef& frame);
// The linked file's path (HFS form when `hfs`) and the link's modification state.
Text pathForLink(const host::UIDRef& link, host::ILink::ResourceModificationState* state, bool hfs);
// The item's link, else its first child's (and so on down); nil when none.
Text pathForFrame(const host::UIDRef& item, bool hfs);
// 1 for the empty reference, or a path that names nothing.
host::ErrorCode updateLinkWithFile(const host::UIDRef& link, const host::IDFile& file);
host::ErrorCode updateLinkWithFile(const host::UIDRef& link, const Text& path);
host::ErrorCode updateFrameWithFile(const host::UIDRef& frame, const Text& path);
bool isMissingLink(const host::UIDRef& link);
// The file changed since it was read.
bool isModifiedLink(const host::UIDRef& link);
host::ErrorCode updateLink(const host::UIDRef& link);
host::ErrorCode deleteLinks(const host::UIDList& links);
host::ErrorCode deleteLink(const host::UIDRef& link);

// Object styles. 1 for a nil name and for a name the document has no style of (logged).
host::ErrorCode applyObjectStyle(const host::UIDRef& item, const Text& name);
host::ErrorCode applyObjectStyle(host::IDataBase* db, const host::UID& uid, const Text& name);
// Does nothing.
host::ErrorCode applyBGColor(const host::UIDRef& item, const Text& name);

// Colours and strokes, by swatch name ("None", "Black", ...).
host::UID getColorUID(host::IDataBase* db, const Text& name);
Text fillColorNameForFrame(const host::UIDRef& item);
Text strokeColorNameForFrame(const host::UIDRef& item);
// Nothing for swatch 0, or a name without swatch.
void setFillColor(const host::UIDList& items, const host::UID& swatch);
void setFillColor(const host::UIDRef& item, const host::UID& swatch);
void setFillColor(const host::UIDList& items, const Text& name);
void setFillColor(const host::UIDRef& item, const Text& name);
void setStrokeColor(const host::UIDList& items, const host::UID& swatch);
void setStrokeColor(const host::UIDRef& item, const host::UID& swatch);
void setStrokeColor(const host::UIDList& items, const Text& name);
void setStrokeColor(const host::UIDRef& item, const Text& name);
// 0 when the stroke is "None".
float getStrokeWidth(const host::UIDRef& item);
// Nothing for a negative weight.
void setStrokeWidth(const host::UIDRef& item, float weight);
void setStrokeAlignment(const host::UIDRef& item, host::PMStrokeAlignment alignment);
// 0 gives the stroke "None", more "Black"; then the weight and alignment 1 (inside). Nothing for
// a negative weight.
void setStrokeWidth2(const host::UIDRef& item, float weight);
// The radius of rounded corners; 0 for other corners.
float cornerRadiusForFrame(const host::UIDRef& item);
host::UID strokerForName(const host::IDocument* doc, const Text& name);
// 0 for an empty name; 1 when the document has no stroke type of that name.
host::ErrorCode setFrameType(const host::UIDRef& item, const Text& name);

// Text frames.
host::PMRect textInsetRectForFrame(const host::UIDRef& frame);
// Left plus right inset.
float textInsetForFrame(const host::UIDRef& frame);
float textInsetForStory(const host::UIDRef& story);
// The inset on every side; beeps when the host refuses.
void setTextInsetForFrame(const host::UIDRef& frame, float inset);
void setVerticalJustificationForFrame(const host::UIDRef& frame,
                                      host::Text::VerticalJustification vj);
void setVerticalJustificationForStory(const host::UIDRef& story,
                                      host::Text::VerticalJustification vj);
// 0 for anything but a text frame.
int numberOfColumnsForFrame(const host::UIDRef& frame);
// A gutter not above 0 keeps the gutter; logs a failure.
void setNumberOfColumnsForFrame(const host::UIDRef& frame, int columns, float gutter);
// Threads a's text into b; 1 when either has no text holder.
host::ErrorCode linkTextFrames(const host::UIDRef& a, const host::UIDRef& b, bool flag);
// Each item into the next; the last result; nothing for fewer than two.
host::ErrorCode linkTextFrames(const host::UIDList& frames);
// The baseline of the composed line holding the index, its height through `extra`; -1000
// without lines.
float getYPos(const host::IWaxStrand* strand, int textIndex, float* extra);

// Groups, clipboard, moving, creating.
// The new group; the empty reference for fewer than two items or a failure (logged).
host::UIDRef groupFrames(const host::UIDList& items);
host::UIDRef groupFrames(const host::UIDRef& a, const host::UIDRef& b);
void ungroupFrames(const host::UIDList& groups);
void ungroupFrame(const host::UIDRef& group);
// Makes the item the only selection of its window and cuts it; nothing is cut when it cannot
// become the selection. 0 when there is nothing to cut.
host::ErrorCode cutFrame(const host::UIDRef& item);
// Pastes the scrap onto the active context's spread; 0 when there is nothing to paste.
host::ErrorCode pasteFrame();
// By changing the bounds.
host::ErrorCode offsetFrame(const host::UIDRef& item, const host::PMReal& dx,
                            const host::PMReal& dy);
// By the transform facade.
void moveFrameBy(const host::UIDRef& item, float dx, float dy);
void moveFrameBy(const host::UIDRef& item, const host::PMReal& dx, const host::PMReal& dy);
host::ErrorCode moveFramesBy(const host::UIDList& items, const host::PMReal& dx,
                             const host::PMReal& dy);
// The top-left corner lands on the point (logged).
void moveFrameTo(const host::UIDRef& item, const host::PMReal& x, const host::PMReal& y);
void moveFrameTo(const host::UIDRef& item, const host::PMPoint& to);
host::UIDRef createRectangle(const host::UIDRef& parent, const host::PMRect& bounds,
                             host::INewPageItemCmdData::GraphicAttrType attrType);

// Debug dumps to the log.
void dumpUIDs(const host::UIDList* items);
void dumpUID(const host::UIDRef& item);
void dumpUID(const host::UID& uid);

} // namespace qv
