/*
 * Answers questions about page items and changes them: their place in the hierarchy, the text
 * frames of a story, layers, pages, bounds, selection, deletion and fitting. Most functions check
 * that the reference has a valid database, then ask a host utility or walk the object's hierarchy;
 * a failed check gives a null reference, an invalid UID, an empty rectangle or an error code. A
 * story's frame list holds inner frames, and the code climbs two parents from these to reach the
 * frame a user handles. Lengths are in points unless a function's mm flag is set.
 */
#include "document/pageItems.h"

#include "host/CmdUtils.h"
#include "host/Command.h"
#include "host/IDataBase.h"
#include "host/IDocumentLayer.h"
#include "host/IFrameList.h"
#include "host/IMultiColumnItem.h"
#include "host/ISelectionManager.h"
#include "host/ISplineItem.h"
#include "host/ISpreadLayer.h"
#include "host/ITextModel.h"
#include "host/Object.h"
#include "host/pageItemUtils.h"
#include "host/placeUtils.h"

#include <algorithm>

namespace qv {

using host::ErrorCode;
using host::PMRect;
using host::UID;
using host::UIDList;
using host::UIDRef;

namespace {

// An inch is 72 points or 25.4 mm, so a length of 144 points becomes 50.8 mm.
constexpr double kMMPerPoint = 25.4 / 72.0;

// Null for references without an open database and for unknown UIDs.
host::Object* objectOf(const UIDRef& ref) {
    host::IDataBase* db = ref.GetDataBase();
    return db == nullptr || !db->IsValid() ? nullptr : db->instantiate(ref.GetUID());
}

bool hasDataBase(const UIDRef& ref) {
    return ref.GetDataBase() != nullptr && ref.GetDataBase()->IsValid();
}

PMRect toMM(const PMRect& r) {
    return {r.left * kMMPerPoint, r.top * kMMPerPoint, r.right * kMMPerPoint,
            r.bottom * kMMPerPoint};
}

PMRect toPoints(const PMRect& r) {
    constexpr double kPointsPerMM = 72.0 / 25.4;
    return {r.left * kPointsPerMM, r.top * kPointsPerMM, r.right * kPointsPerMM,
            r.bottom * kPointsPerMM};
}

PMRect unite(const PMRect& a, const PMRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

// Two parents up from an inner frame: the frame the user handles.
UID outerFrameOf(host::IDataBase* db, UID inner) {
    const UIDRef holder = getParentRef(UIDRef(db, inner));
    return getParentRef(holder).GetUID();
}

// Shared by the five fitting functions at the end, so that the database check stands in one place.
host::ErrorCode fit(const UIDRef& item, host::FitKind kind) {
    if (!hasDataBase(item)) {
        return host::kFailure;
    }
    return host::fitContent(item, kind);
}

} // namespace

// Width and height are taken from the edges before narrowing to float, so rounding of the edges
// does not add up in them.
MyRect::MyRect(const PMRect& r)
    : x(static_cast<float>(r.left)), y(static_cast<float>(r.top)),
      w(static_cast<float>(r.right - r.left)), h(static_cast<float>(r.bottom - r.top)) {}

// The far edges are summed in float, so a rectangle turned into MyRect and back can differ
// slightly from the one it came from.
PMRect MyRect::pmRect() const {
    const float right = x + w;
    const float bottom = y + h;
    return {x, y, right, bottom};
}

// gNull means that the item or its hierarchy was not found. Otherwise the reference carries
// whatever parent UID the hierarchy reports, so callers who may be at the top must look at the UID
// too.
UIDRef getParentRef(const UIDRef& item) {
    const host::Object* object = objectOf(item);
    if (object == nullptr || object->hierarchy() == nullptr) {
        return UIDRef::gNull;
    }
    return UIDRef(item.GetDataBase(), object->hierarchy()->GetParentUID());
}

// Only the first child is returned; getPageItems is the way to get all of them.
UIDRef getChildRef(const UIDRef& item) {
    const host::Object* object = objectOf(item);
    if (object == nullptr || object->hierarchy() == nullptr ||
        object->hierarchy()->GetChildCount() == 0) {
        return UIDRef::gNull;
    }
    return UIDRef(item.GetDataBase(), object->hierarchy()->GetChildUID(0));
}

// Returns the outer frame that shows the character at textIndex, not the inner one from the frame
// list. Text that no frame shows gives a negative index and so gNull.
UIDRef frameForTextModel(host::ITextModel* model, int textIndex) {
    if (model == nullptr || model->GetDataBase() == nullptr || !model->GetDataBase()->IsValid()) {
        return UIDRef::gNull;
    }
    host::IFrameList* frames = model->frameList();
    if (frames == nullptr) {
        return UIDRef::gNull;
    }
    const int32_t index = frames->FrameIndexForTextIndex(textIndex);
    const UID inner = frames->GetNthFrameUID(index);
    if (index < 0 || inner == host::kInvalidUID) {
        return UIDRef::gNull;
    }
    const UID outer = outerFrameOf(model->GetDataBase(), inner);
    return outer == host::kInvalidUID ? UIDRef::gNull : UIDRef(model->GetDataBase(), outer);
}

// Outer frames in text order, each listed once. Several inner frames can share an outer one, as
// columns do: inner frames belonging to A, A and B give the list A, B.
UIDList frameListForStory(const UIDRef& story) {
    UIDList list(story.GetDataBase());
    auto* model = dynamic_cast<host::ITextModel*>(objectOf(story));
    host::IFrameList* frames = model == nullptr ? nullptr : model->frameList();
    if (frames == nullptr) {
        return list;
    }
    for (int32_t i = 0; i < frames->FrameCount(); ++i) {
        const UID outer = outerFrameOf(story.GetDataBase(), frames->GetNthFrameUID(i));
        // Location gives a negative number for a UID not yet in the list, which is what keeps out
        // duplicates.
        if (outer != host::kInvalidUID && list.Location(outer) < 0) {
            list.Append(outer);
        }
    }
    return list;
}

UIDRef firstFrameForStory(const UIDRef& story) {
    const UIDList list = frameListForStory(story);
    return list.empty() ? UIDRef::gNull : list.GetRef(0);
}

UIDRef lastFrameForStory(const UIDRef& story) {
    const UIDList list = frameListForStory(story);
    return list.empty() ? UIDRef::gNull : list.GetRef(list.size() - 1);
}

UIDRef storyForFrame(const UIDRef& frame) {
    if (!hasDataBase(frame)) {
        return UIDRef::gNull;
    }
    const UID story = host::storyForFrame(frame);
    return story == host::kInvalidUID ? UIDRef::gNull : UIDRef(frame.GetDataBase(), story);
}

// Also gives the range of story text shown in this frame, with end exclusive. When no story is
// found, gNull is returned and start and end keep the values they had, so check the result before
// reading them.
UIDRef storyForFrame(const UIDRef& frame, int& start, int& end) {
    const UIDRef story = qv::storyForFrame(frame);
    auto* model = dynamic_cast<host::ITextModel*>(objectOf(story));
    if (model == nullptr) {
        return UIDRef::gNull;
    }
    host::IDataBase* db = frame.GetDataBase();
    const auto* holder = db->instantiate<host::IMultiColumnItem>(host::textHolderForFrame(frame));
    host::IFrameList* frames = model->frameList();
    int first = -1;
    int span = 0;
    if (holder != nullptr && frames != nullptr) {
        // Each child of the holder that is in the story's frame list adds its span, and the first
        // one found sets the start. Two columns, starting at 50 with 100 characters and at 150
        // with 80, give start 50, span 180 and end 230. This relies on the children being in text
        // order.
        for (UID inner : holder->hierarchy()->children()) {
            const int32_t index = frames->GetFrameIndex(inner);
            if (index < 0) {
                continue;
            }
            const int32_t count = frames->TextSpan(index);
            if (first < 0) {
                first = frames->TextStart(index);
            }
            span += count;
        }
    }
    // If no inner frame was found, first is still -1 and the range becomes 0 to 0, while the story
    // is returned all the same.
    start = std::max(first, 0);
    end = start + span;
    return story;
}

// Calls back in list order and stops at the first false, which is also the result. An empty list
// or a null callback counts as a complete run and gives true.
bool EnumFrames(const UIDList& items, FrameCallback callback, void* context) {
    if (callback == nullptr) {
        return true;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        if (!callback(items.GetRef(i), context)) {
            return false;
        }
    }
    return true;
}

bool isTextFrame(const UIDRef& item) {
    return hasDataBase(item) && host::isTextFrame(item);
}

bool isGraphicFrame(const UIDRef& item) {
    return hasDataBase(item) && host::isGraphicFrame(item);
}

bool isGroupFrame(const UIDRef& item) {
    return hasDataBase(item) && host::isGroupFrame(item);
}

bool isGraphic(const UIDRef& item) {
    return hasDataBase(item) && host::isGraphic(item);
}

bool isInlineFrame(const UIDRef& item) {
    return hasDataBase(item) && host::isInlineFrame(item);
}

bool isLineFrame(const UIDRef& item) {
    return hasDataBase(item) && host::isLineFrame(item);
}

// Compares with gNull only and does not look in the database, so a reference to a deleted item
// still passes.
bool isValidFrame(const UIDRef& item) {
    return !(item == UIDRef::gNull);
}

UID spreadLayerUIDForFrame(const UIDRef& item) {
    return hasDataBase(item) ? host::spreadLayerForItem(item) : host::kInvalidUID;
}

// Falls back to the spread layer's UID when no document layer can be found, so the result may name
// either kind of layer. Use layerUIDForFrame where only a document layer will do.
UID docLayerUIDForFrame(const UIDRef& item) {
    const UID spreadLayer = spreadLayerUIDForFrame(item);
    if (spreadLayer == host::kInvalidUID) {
        return host::kInvalidUID;
    }
    const auto* layer = item.GetDataBase()->instantiate<host::ISpreadLayer>(spreadLayer);
    const UID docLayer = layer == nullptr ? host::kInvalidUID : layer->GetDocLayerUID();
    return docLayer == host::kInvalidUID ? spreadLayer : docLayer;
}

// Unlike docLayerUIDForFrame there is no fallback: the result is a document layer's UID or
// invalid. That lets layerNameForFrame instantiate it as a document layer.
UID layerUIDForFrame(const UIDRef& item) {
    const UID spreadLayer = spreadLayerUIDForFrame(item);
    const auto* layer = spreadLayer == host::kInvalidUID
                            ? nullptr
                            : item.GetDataBase()->instantiate<host::ISpreadLayer>(spreadLayer);
    return layer == nullptr ? host::kInvalidUID : layer->GetDocLayerUID();
}

// The optional layer output is written only when a name is returned; otherwise it keeps its
// earlier value.
Text layerNameForFrame(const UIDRef& item, UID* layer) {
    const UID uid = layerUIDForFrame(item);
    const auto* docLayer = uid == host::kInvalidUID
                               ? nullptr
                               : item.GetDataBase()->instantiate<host::IDocumentLayer>(uid);
    if (docLayer == nullptr) {
        return std::nullopt;
    }
    if (layer != nullptr) {
        *layer = uid;
    }
    return docLayer->GetName().utf8();
}

UID pageUIDForFrame(const UIDRef& item) {
    return hasDataBase(item) ? host::ownerPage(item) : host::kInvalidUID;
}

UID pageUIDForObj(const host::Object* item) {
    return item == nullptr ? host::kInvalidUID : pageUIDForFrame(item->GetRef());
}

UID spreadUIDForFrame(const UIDRef& item) {
    return hasDataBase(item) ? host::spreadForItem(item) : host::kInvalidUID;
}

// An item without bounds gives an empty rectangle, which the caller can't tell from a real one of
// zero size at the origin.
PMRect boundsForFrame(const UIDRef& item, bool mm) {
    const auto bounds = hasDataBase(item) ? host::pathBounds(item) : std::nullopt;
    if (!bounds) {
        return {};
    }
    return mm ? toMM(*bounds) : *bounds;
}

PMRect boundsForFrame(const host::Object* item) {
    return item == nullptr ? PMRect{} : boundsForFrame(item->GetRef(), false);
}

PMRect strokeBoundsForFrame(const UIDRef& item, bool mm) {
    const auto bounds = hasDataBase(item) ? host::strokeBounds(item) : std::nullopt;
    if (!bounds) {
        return {};
    }
    return mm ? toMM(*bounds) : *bounds;
}

PMRect boundsForFrames(const UIDList& items) {
    PMRect all;
    bool any = false;
    for (size_t i = 0; i < items.size(); ++i) {
        const UIDRef item = items.GetRef(i);
        const auto bounds = hasDataBase(item) ? host::pathBounds(item) : std::nullopt;
        if (!bounds) {
            continue;
        }
        // The first bounds found are taken as they are, since uniting them with the starting
        // rectangle could stretch the result to the origin. Bounds (10, 10, 20, 20) and (30, 5,
        // 40, 15), as left, top, right, bottom, give (10, 5, 40, 20).
        all = any ? unite(all, *bounds) : *bounds;
        any = true;
    }
    return all;
}

MyRect myRectForFrame(const UIDRef& item) {
    return MyRect(boundsForFrame(item, false));
}

MyRect myRectForFrames(const UIDList& items) {
    return MyRect(boundsForFrames(items));
}

// With mm set, the caller's rectangle itself is converted to points, even if the call then fails.
// Passing the same variable again with mm would convert it twice.
ErrorCode setBoundsForFrame(const UIDRef& item, PMRect& bounds, bool mm) {
    if (mm) {
        bounds = toPoints(bounds);
    }
    if (!hasDataBase(item)) {
        return host::kFailure;
    }
    return host::setItemBounds(item, bounds, false);
}

ErrorCode setStrokeBoundsForFrame(const UIDRef& item, PMRect& bounds) {
    if (!hasDataBase(item)) {
        return host::kFailure;
    }
    return host::setItemBounds(item, bounds, true);
}

// Takes points and works on a copy, so rect is left unchanged.
ErrorCode setMyRectForFrame(const UIDRef& item, MyRect& rect) {
    PMRect bounds = rect.pmRect();
    return setBoundsForFrame(item, bounds, false);
}

// Fits content into box less the margin on all sides, keeping its proportions and centring it
// along the axis with room to spare. Only the size of content matters, not its position. Box (0,
// 0, 100, 50) with margin 5 leaves 90 by 40; content of 200 by 200 gives sx 0.45 and sy 0.2, so
// the result is 40 by 40 at x 30, y 5.
MyRect scaleRect(MyRect box, MyRect content, double margin) {
    // A margin of more than half the box would make the inner size negative, so it stops at zero.
    const double innerW = std::max(0.0, box.w - 2 * margin);
    const double innerH = std::max(0.0, box.h - 2 * margin);
    const double innerX = box.x + margin;
    const double innerY = box.y + margin;
    const MyRect inner(static_cast<float>(innerX), static_cast<float>(innerY),
                       static_cast<float>(innerW), static_cast<float>(innerH));
    // Without a positive size there is no ratio to keep, and the divisions below would fail, so
    // the whole inner box is returned. Written as a negated test, it catches NaN as well.
    if (!(content.w > 0) || !(content.h > 0)) {
        return inner;
    }
    const double sx = innerW / content.w;
    const double sy = innerH / content.h;
    // The smaller factor decides, or the content would stick out. Here the width is the limit: 400
    // by 40 in the 90 by 40 box gives sx 0.225, height 9 and a y offset of 15.5.
    if (sy > sx) {
        const double h = content.h * sx;
        return MyRect(inner.x, static_cast<float>(innerY + (innerH - h) / 2), inner.w,
                      static_cast<float>(h));
    }
    const double w = content.w * sy;
    return MyRect(static_cast<float>(innerX + (innerW - w) / 2), inner.y, static_cast<float>(w),
                  inner.h);
}

PMRect scaleRect(const PMRect& box, const PMRect& content, double margin) {
    return scaleRect(MyRect(box), MyRect(content), margin).pmRect();
}

void selectFrames(const UIDList& items, bool show) {
    host::ISelectionManager* selection = host::activeSelection();
    if (selection == nullptr) {
        return;
    }
    // The old selection is cleared first, so an empty list leaves nothing selected.
    selection->DeselectAll();
    selection->Select(items, 0, show ? 2 : 0);
}

void selectFrame(const UIDRef& item, bool show) {
    if (item.GetDataBase() == nullptr || item.GetUID() == host::kInvalidUID) {
        return;
    }
    selectFrames(UIDList(item), show);
}

void deselectAll() {
    if (host::ISelectionManager* selection = host::activeSelection()) {
        selection->DeselectAll();
    }
}

// Start and length are cut to the story's text: with 100 characters, start 90 and length 20 select
// 90 to 100. A negative length gives an empty range at the start.
void selectText(const UIDRef& story, int start, int length) {
    host::ISelectionManager* selection = host::activeSelection();
    auto* model = dynamic_cast<host::ITextModel*>(objectOf(story));
    if (selection == nullptr || model == nullptr) {
        return;
    }
    const int64_t total = model->TotalLength();
    const int64_t from = std::clamp<int64_t>(start, 0, total);
    // The end is counted from the start as passed, not the clamped one, so start -5 with length 10
    // selects 0 to 5. The sum is made in 64 bits because two large ints could overflow.
    const int64_t to = std::clamp<int64_t>(static_cast<int64_t>(start) + length, from, total);
    selection->SelectText(story, static_cast<int32_t>(from), static_cast<int32_t>(to));
}

// Having nothing to delete counts as success, so callers need not test for an empty list.
ErrorCode deleteFrames(const UIDList& items) {
    if (items.empty() || items.GetDataBase() == nullptr || !items.GetDataBase()->IsValid()) {
        return host::kSuccess;
    }
    auto cmd = host::createCommand(host::kCmd::kDeletePageItems);
    if (cmd == nullptr) {
        return host::kSuccess;
    }
    cmd->SetItemList(items);
    return host::CmdUtils::ProcessCommand(cmd.get());
}

ErrorCode deleteFrame(const UIDRef& item) {
    return deleteFrames(UIDList(item));
}

// An item counts as printing unless its attributes say otherwise, so one with no attributes or no
// valid database gives true.
bool frameIsPrinting(const UIDRef& item) {
    const auto* attributes = hasDataBase(item) ? host::graphicAttributes(item) : nullptr;
    return attributes == nullptr || !attributes->nonPrinting;
}

ErrorCode setFramePrinting(const UIDList& items, bool printing) {
    if (items.GetDataBase() == nullptr || !items.GetDataBase()->IsValid()) {
        return host::kFailure;
    }
    // The host keeps the opposite flag, hence the negation.
    return host::setNonPrinting(items, !printing);
}

ErrorCode setFramePrinting(const UIDRef& item, bool printing) {
    return setFramePrinting(UIDList(item), printing);
}

ErrorCode fitContentToFrame(const UIDRef& item) {
    return fit(item, host::FitKind::kContentToFrame);
}

ErrorCode fitFrameToContent(const UIDRef& item) {
    return fit(item, host::FitKind::kFrameToContent);
}

ErrorCode fitContentProp(const UIDRef& item) {
    return fit(item, host::FitKind::kContentProportionally);
}

ErrorCode fillContentProp(const UIDRef& item) {
    return fit(item, host::FitKind::kFillProportionally);
}

ErrorCode centerContent(const UIDRef& item) {
    return fit(item, host::FitKind::kCenterContent);
}

} // namespace qv
