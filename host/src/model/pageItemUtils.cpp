/*
 * Answers questions about page items and changes them, with each item named by a UIDRef. The query
 * half resolves the reference to a live object on every call, then reads its class, its spline
 * data or its place in the hierarchy; bounds go from local to pasteboard coordinates. The editing
 * half changes nothing directly: it fills a command and hands it to CmdUtils::ProcessCommand.
 * Lookups that find nothing answer false, kInvalidUID, nullptr or an empty optional, while the
 * editing calls return an error code or a null reference.
 */
#include "host/pageItemUtils.h"

#include "host/CmdUtils.h"
#include "host/IDataBase.h"
#include "host/IGraphicItem.h"
#include "host/IMultiColumnItem.h"
#include "host/IPage.h"
#include "host/ISplineItem.h"
#include "host/ISpread.h"
#include "model/model.h"

namespace host {

namespace {

// A reference without a database gives nullptr, so callers test only the object and may use the
// database freely once the object is known to exist.
Object* objectOf(const UIDRef& ref) {
    return ref.GetDataBase() == nullptr ? nullptr : ref.GetDataBase()->instantiate(ref.GetUID());
}

// dynamic_cast passes a null pointer through, so a missing object and an object that is no spline
// both come back as nullptr.
ISplineItem* splineOf(const UIDRef& ref) {
    return dynamic_cast<ISplineItem*>(objectOf(ref));
}

UID firstChild(const Object* object) {
    return object == nullptr || object->hierarchy() == nullptr
               ? kInvalidUID
               : object->hierarchy()->GetChildUID(0);
}

} // namespace

bool isTextFrame(const UIDRef& item) {
    const auto* spline = splineOf(item);
    return spline != nullptr && spline->GetContentType() == ContentType::kText;
}

// Every content type other than kText counts here, so one spline is either a text frame or a
// graphic frame, never both.
bool isGraphicFrame(const UIDRef& item) {
    const auto* spline = splineOf(item);
    return spline != nullptr && spline->GetContentType() != ContentType::kText;
}

bool isGroupFrame(const UIDRef& item) {
    const Object* object = objectOf(item);
    return object != nullptr && object->GetClass() == kClass::kGroup;
}

bool isGraphic(const UIDRef& item) {
    return dynamic_cast<const IGraphicItem*>(objectOf(item)) != nullptr;
}

bool isInlineFrame(const UIDRef& item) {
    const Object* object = objectOf(item);
    if (object == nullptr || object->hierarchy() == nullptr) {
        return false;
    }
    // The database needs no null test here: objectOf found an object, which it can do only with a
    // database.
    return item.GetDataBase()->GetClass(object->hierarchy()->GetParentUID()) ==
           kClass::kInlineWrapper;
}

bool isLineFrame(const UIDRef& item) {
    const auto* spline = splineOf(item);
    return spline != nullptr && spline->GetPathKind() == PathKind::kLine;
}

// Works by exclusion: anything with a hierarchy passes unless it is one of the three container
// classes below.
bool isPageItem(const UIDRef& item) {
    const Object* object = objectOf(item);
    return object != nullptr && object->hierarchy() != nullptr &&
           object->GetClass() != kClass::kSpread && object->GetClass() != kClass::kSpreadLayer &&
           object->GetClass() != kClass::kPage;
}

// The holder is the frame's first child, accepted only if its class is kMultiColumnItem; a text
// frame whose first child is of another class has none.
UID textHolderForFrame(const UIDRef& frame) {
    if (!isTextFrame(frame)) {
        return kInvalidUID;
    }
    const UID child = firstChild(objectOf(frame));
    return frame.GetDataBase()->GetClass(child) == kClass::kMultiColumnItem ? child : kInvalidUID;
}

UID storyForFrame(const UIDRef& frame) {
    const UID holder = textHolderForFrame(frame);
    const auto* h = holder == kInvalidUID
                        ? nullptr
                        : frame.GetDataBase()->instantiate<IMultiColumnItem>(holder);
    return h == nullptr ? kInvalidUID : h->GetStoryUID();
}

// Climbs the parent chain from the item itself, so a spread layer passed in is its own answer.
UID spreadLayerForItem(const UIDRef& item) {
    const IDataBase* db = item.GetDataBase();
    if (db == nullptr) {
        return kInvalidUID;
    }
    UID at = item.GetUID();
    // The step limit ends the walk if the parent links ever form a loop; a chain with no spread
    // layer among its first 1024 objects gives kInvalidUID.
    for (int32_t steps = 0; steps < 1024 && at != kInvalidUID; ++steps) {
        const Object* object = db->instantiate(at);
        if (object == nullptr || object->hierarchy() == nullptr) {
            return kInvalidUID;
        }
        if (object->GetClass() == kClass::kSpreadLayer) {
            return at;
        }
        at = object->hierarchy()->GetParentUID();
    }
    return kInvalidUID;
}

UID spreadForItem(const UIDRef& item) {
    return item.GetDataBase() == nullptr ? kInvalidUID
                                         : detail::spreadOf(item.GetDataBase(), item.GetUID());
}

// The page is chosen by the item's centre, not by overlap. With pages at x 0 to 612 and 612 to
// 1224, an item from 500 to 700 has its centre at 600 and belongs to the first page, given a
// centre height inside it. A centre off every page gives kInvalidUID.
UID ownerPage(const UIDRef& item) {
    const auto bounds = pathBounds(item);
    // Bounds exist only if pathBounds found a database, so testing them first also guards the
    // GetDataBase() call.
    const auto* spread =
        bounds ? item.GetDataBase()->instantiate<ISpread>(spreadForItem(item)) : nullptr;
    if (spread == nullptr) {
        return kInvalidUID;
    }
    const PMPoint centre = bounds->Center();
    for (UID pageUID : spread->pages()) {
        const auto* page = item.GetDataBase()->instantiate<IPage>(pageUID);
        if (page != nullptr && page->GetPasteboardBounds().Contains(centre)) {
            return pageUID;
        }
    }
    return kInvalidUID;
}

std::optional<PMRect> pathBounds(const UIDRef& item) {
    const IDataBase* db = item.GetDataBase();
    if (db == nullptr) {
        return std::nullopt;
    }
    const auto local = detail::localBounds(db, item.GetUID());
    if (!local) {
        return std::nullopt;
    }
    return detail::toPasteboard(db, item.GetUID()).Transform(*local);
}

std::optional<PMRect> strokeBounds(const UIDRef& item) {
    auto bounds = pathBounds(item);
    if (bounds) {
        // The outset is added on all four sides: with an outset of 2, a path 100 wide gets stroke
        // bounds 104 wide.
        const PMReal out = detail::strokeOutset(item.GetDataBase(), item.GetUID());
        *bounds = {bounds->left - out, bounds->top - out, bounds->right + out,
                   bounds->bottom + out};
    }
    return bounds;
}

// The pointer leads to the spline's own attributes, so it must not be kept beyond the life of that
// object.
GraphicAttributes* graphicAttributes(const UIDRef& item) {
    auto* spline = splineOf(item);
    return spline == nullptr ? nullptr : &spline->attributes();
}

// The item list and the data must be set before ProcessCommand runs, and its error code is
// returned unchanged. The three functions after this one follow the same pattern.
ErrorCode setItemBounds(const UIDRef& item, const PMRect& bounds, bool boundsIncludeStroke) {
    auto cmd = createCommand(kCmd::kSetGeometry);
    if (cmd == nullptr) {
        return kFailure;
    }
    cmd->SetItemList(UIDList(item));
    cmd->geometryData()->bounds = bounds;
    cmd->geometryData()->boundsIncludeStroke = boundsIncludeStroke;
    return CmdUtils::ProcessCommand(cmd.get());
}

ErrorCode moveItemsBy(const UIDList& items, PMPoint delta) {
    auto cmd = createCommand(kCmd::kMovePageItems);
    if (cmd == nullptr) {
        return kFailure;
    }
    cmd->SetItemList(items);
    cmd->geometryData()->delta = delta;
    return CmdUtils::ProcessCommand(cmd.get());
}

ErrorCode setNonPrinting(const UIDList& items, bool nonPrinting) {
    auto cmd = createCommand(kCmd::kSetNonPrinting);
    if (cmd == nullptr) {
        return kFailure;
    }
    cmd->SetItemList(items);
    cmd->boolData()->Set(nonPrinting);
    return CmdUtils::ProcessCommand(cmd.get());
}

ErrorCode applyObjectStyle(const UIDList& items, UID style) {
    auto cmd = createCommand(kCmd::kApplyObjectStyle);
    if (cmd == nullptr) {
        return kFailure;
    }
    cmd->SetItemList(items);
    cmd->objectStyleData()->style = style;
    return CmdUtils::ProcessCommand(cmd.get());
}

UIDRef newRectangle(const UIDRef& parent, const PMRect& bounds,
                    INewPageItemCmdData::GraphicAttrType attrType) {
    auto cmd = createCommand(kCmd::kNewRectangle);
    if (cmd == nullptr || parent.GetDataBase() == nullptr) {
        return UIDRef::gNull;
    }
    // The rectangle is passed as two opposite corners, left top and right bottom.
    cmd->newPageItemData()->Set(parent, {bounds.LeftTop(), {bounds.right, bounds.bottom}},
                                attrType);
    // After success the command's item list is where the new item is found. An empty list counts
    // as failure, since GetRef(0) would have nothing to return.
    if (CmdUtils::ProcessCommand(cmd.get()) != kSuccess || cmd->GetItemList().empty()) {
        return UIDRef::gNull;
    }
    return cmd->GetItemList().GetRef(0);
}

} // namespace host
