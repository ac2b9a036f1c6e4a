#pragma once

#include "foundation/textUtils.h"
#include "host/Geometry.h"
#include "host/UIDList.h"

namespace host {
class ITextModel;
class Object;
} // namespace host

// Questions about page items and stories and a handful of changes, one host question or command
// each. Every function is stateless. A reference without a database names nothing: it is never
// passed to the host and gets the empty answer (the empty reference, 0, all-zero bounds, an
// empty list, false); a closed database answers the same way.
namespace qv {

// A rectangle as four single-precision values in points: left, top, width, height.
struct MyRect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;

    MyRect() = default;
    MyRect(float left, float top, float width, float height)
        : x(left), y(top), w(width), h(height) {}
    explicit MyRect(const host::PMRect& r);
    // Right and bottom are summed in single precision, then widened.
    host::PMRect pmRect() const;
    bool operator==(const MyRect&) const = default;
};

// Hierarchy and text flow. "The frames of a story" are always the outer frames, two levels above
// the inner frames its frame list holds.
host::UIDRef getParentRef(const host::UIDRef& item);
// Child 0; a graphic frame's child is its placed content.
host::UIDRef getChildRef(const host::UIDRef& item);
// The outer frame showing the text index; the empty reference without a frame list or when the
// index is not placed (overset text).
host::UIDRef frameForTextModel(host::ITextModel* model, int textIndex);
// Each outer frame once, in frame-list order.
host::UIDList frameListForStory(const host::UIDRef& story);
host::UIDRef firstFrameForStory(const host::UIDRef& story);
host::UIDRef lastFrameForStory(const host::UIDRef& story);
// The story a text frame shows; gNull for other items.
host::UIDRef storyForFrame(const host::UIDRef& frame);
// The same and the frame's text range [start, end); a frame showing nothing gives start = end.
// start and end stay untouched when the result is gNull.
host::UIDRef storyForFrame(const host::UIDRef& frame, int& start, int& end);
using FrameCallback = bool (*)(const host::UIDRef& item, void* context);
// False as soon as a callback says so.
bool EnumFrames(const host::UIDList& items, FrameCallback callback, void* context);

// Kind of item.
bool isTextFrame(const host::UIDRef& item);
bool isGraphicFrame(const host::UIDRef& item);
bool isGroupFrame(const host::UIDRef& item);
bool isGraphic(const host::UIDRef& item);
bool isInlineFrame(const host::UIDRef& item);
bool isLineFrame(const host::UIDRef& item);
// Anything but the fully empty reference; asks the host nothing.
bool isValidFrame(const host::UIDRef& item);

// Where an item lies.
host::UID spreadLayerUIDForFrame(const host::UIDRef& item);
// The document layer of the item's spread layer; the spread layer itself when it has no
// document-layer link; 0 without a spread layer.
host::UID docLayerUIDForFrame(const host::UIDRef& item);
// The same but 0 whenever there is no document layer.
host::UID layerUIDForFrame(const host::UIDRef& item);
Text layerNameForFrame(const host::UIDRef& item, host::UID* layer);
host::UID pageUIDForFrame(const host::UIDRef& item);
host::UID pageUIDForObj(const host::Object* item);
host::UID spreadUIDForFrame(const host::UIDRef& item);

// Bounds in pasteboard coordinates; millimetres when `mm`.
host::PMRect boundsForFrame(const host::UIDRef& item, bool mm);
host::PMRect boundsForFrame(const host::Object* item);
host::PMRect strokeBoundsForFrame(const host::UIDRef& item, bool mm);
// The union of the path bounds; all zero for an empty list.
host::PMRect boundsForFrames(const host::UIDList& items);
MyRect myRectForFrame(const host::UIDRef& item);
MyRect myRectForFrames(const host::UIDList& items);
// Moves and resizes the item so its path bounds become `bounds`. With `mm` the rectangle is
// converted to points first, in place: the caller holds points afterwards.
host::ErrorCode setBoundsForFrame(const host::UIDRef& item, host::PMRect& bounds, bool mm);
// The same for the stroke bounds: the path is inset so the stroke ends on the rectangle.
host::ErrorCode setStrokeBoundsForFrame(const host::UIDRef& item, host::PMRect& bounds);
host::ErrorCode setMyRectForFrame(const host::UIDRef& item, MyRect& rect);
// The largest rectangle of the content's proportions centred in `box` inset by `margin`. A
// content side not above 0 gives the inner rectangle; inner sides never go below 0.
MyRect scaleRect(MyRect box, MyRect content, double margin);
host::PMRect scaleRect(const host::PMRect& box, const host::PMRect& content, double margin);

// Changes; results are host error codes.
// Replaces the active layout selection by the items (option 2 when `show`: the view shows the
// first one's spread). Nothing without an active selection.
void selectFrames(const host::UIDList& items, bool show);
void selectFrame(const host::UIDRef& item, bool show);
void deselectAll();
// Selects [max(start, 0), start + length] of the story, clamped to it, end raised to start.
void selectText(const host::UIDRef& story, int start, int length);
// One delete command; 0 and no command for an empty list.
host::ErrorCode deleteFrames(const host::UIDList& items);
host::ErrorCode deleteFrame(const host::UIDRef& item);
// False only when the item says non-printing.
bool frameIsPrinting(const host::UIDRef& item);
host::ErrorCode setFramePrinting(const host::UIDList& items, bool printing);
host::ErrorCode setFramePrinting(const host::UIDRef& item, bool printing);
host::ErrorCode fitContentToFrame(const host::UIDRef& item);
host::ErrorCode fitFrameToContent(const host::UIDRef& item);
host::ErrorCode fitContentProp(const host::UIDRef& item);
host::ErrorCode fillContentProp(const host::UIDRef& item);
host::ErrorCode centerContent(const host::UIDRef& item);

} // namespace qv
