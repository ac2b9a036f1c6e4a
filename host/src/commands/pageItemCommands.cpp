/*
 * Carries out the edits on frames, groups and placed content: delete, restyle, resize, move,
 * create, group, ungroup and duplicate. The caller fills the item list or the command's data
 * object, and Do tests these with the shared helpers before calling the model functions that do
 * the work. Attribute changes walk down through groups to the frames inside, while resizing and
 * moving act on the listed items themselves. Commands that create or release items report them
 * through setMade. The factory at the end maps class IDs to these classes.
 */
#include "commands/commandFactories.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentLayer.h"
#include "host/IGroupItem.h"
#include "host/ISplineItem.h"
#include "host/ISpread.h"
#include "host/ISpreadLayer.h"
#include "host/IStyle.h"
#include "host/pageItemUtils.h"
#include "model/model.h"
#include "text/storyModel.h"

#include <algorithm>
#include <map>

// Commands on page items. Each checks everything before it changes anything, so a refused
// command leaves the document as it was.
namespace host::detail {

namespace {

// A list can outlive its database, so a pointer that is set is not enough; the database must still
// be valid.
bool openDB(const UIDList& items) {
    return items.GetDataBase() != nullptr && items.GetDataBase()->IsValid();
}

// Items that can be deleted, moved or copied on their own: frames, groups and placed content.
bool isMovable(const IDataBase* db, UID uid) {
    switch (db->GetClass(uid)) {
    case kClass::kSplineItem:
    case kClass::kGroup:
    case kClass::kImageItem:
    case kClass::kPlacedPDFItem:
        return true;
    default:
        return false;
    }
}

// An empty list passes, because all_of holds when there is nothing to test. Commands that read the
// first item therefore check empty() as well.
bool allMovable(const UIDList& items) {
    if (!openDB(items)) {
        return false;
    }
    return std::all_of(items.uids().begin(), items.uids().end(),
                       [&](UID uid) { return isMovable(items.GetDataBase(), uid); });
}

// The spread layer that takes new items; the pages layer takes none.
const ISpreadLayer* itemLayer(const UIDRef& ref) {
    if (ref.GetDataBase() == nullptr) {
        return nullptr;
    }
    const auto* layer = ref.GetDataBase()->instantiate<ISpreadLayer>(ref.GetUID());
    const auto* docLayer =
        layer == nullptr ? nullptr
                         : ref.GetDataBase()->instantiate<IDocumentLayer>(layer->GetDocLayerUID());
    // A failed lookup of the spread layer or of its document layer also gives null, so callers
    // need only one test.
    return docLayer == nullptr || docLayer->IsPagesLayer() ? nullptr : layer;
}

// Serves both delete class IDs with the same code, and an empty list succeeds without deleting
// anything.
class DeletePageItemsCmd : public Command {
public:
    explicit DeletePageItemsCmd(ClassID id) : Command(id, PMString(u"Delete")) {}

protected:
    ErrorCode Do() override {
        const UIDList& items = GetItemList();
        // The whole list is tested before the first deletion, so one unsuitable item keeps all of
        // them in place.
        if (!allMovable(items)) {
            return kInvalidItem;
        }
        for (UID uid : items.uids()) {
            // A group member listed with its group is already gone.
            if (items.GetDataBase()->instantiate(uid) != nullptr) {
                deletePageItem(items.GetDataBase(), uid);
            }
        }
        return kSuccess;
    }
};

// Applies an attribute change to frames, descending into groups.
template <typename Change>
ErrorCode changeFrames(IDataBase* db, const std::vector<UID>& uids, const Change& change) {
    for (UID uid : uids) {
        // Children that are neither frames nor groups, such as an image inside a group, are passed
        // over.
        Object* object = db->instantiate(uid);
        if (auto* spline = dynamic_cast<ISplineItem*>(object)) {
            change(spline->attributes());
        } else if (object != nullptr && object->GetClass() == kClass::kGroup) {
            // The result can be dropped because changeFrames has no path that fails.
            changeFrames(db, object->hierarchy()->children(), change);
        }
    }
    return kSuccess;
}

// Narrower than allMovable: placed images and PDFs listed directly are refused, as they carry no
// frame attributes to change. An empty list passes here too, and the command then succeeds without
// effect.
bool allFramesOrGroups(const UIDList& items) {
    return openDB(items) && std::all_of(items.uids().begin(), items.uids().end(), [&](UID uid) {
               const ClassID c = items.GetDataBase()->GetClass(uid);
               return c == kClass::kSplineItem || c == kClass::kGroup;
           });
}

// Writes the given value to each frame instead of toggling it, so a mixed selection ends up
// uniform.
class SetNonPrintingCmd : public Command {
public:
    SetNonPrintingCmd() : Command(kCmd::kSetNonPrinting, PMString(u"Non-printing")) {}
    BoolCmdData* boolData() override { return &data_; }

protected:
    ErrorCode Do() override {
        if (!allFramesOrGroups(GetItemList())) {
            return kInvalidItem;
        }
        const bool value = data_.value;
        return changeFrames(GetItemList().GetDataBase(), GetItemList().uids(),
                            [value](GraphicAttributes& a) { a.nonPrinting = value; });
    }

private:
    BoolCmdData data_;
};

// Changes one attribute per run. The attribute field decides which other data field is read: uid
// for fill, stroke and stroke type, value for stroke weight and corner radius, alignment for
// stroke alignment, and corner for the corner effect.
class SetGraphicAttrCmd : public Command {
public:
    SetGraphicAttrCmd() : Command(kCmd::kSetGraphicAttr, PMString(u"Graphic attributes")) {}
    GraphicAttrCmdData* graphicAttrData() override { return &data_; }

protected:
    ErrorCode Do() override {
        using Attribute = GraphicAttrCmdData::Attribute;
        if (!allFramesOrGroups(GetItemList())) {
            return kInvalidItem;
        }
        IDataBase* db = GetItemList().GetDataBase();
        const bool wantsUID = data_.attribute == Attribute::kFill ||
                              data_.attribute == Attribute::kStroke ||
                              data_.attribute == Attribute::kStrokeType;
        const ClassID wanted =
            data_.attribute == Attribute::kStrokeType ? kClass::kStrokeType : kClass::kSwatch;
        // The UID must name an object of the class that fits the attribute. A swatch given as
        // stroke type is refused, and so is a stroke type given as fill; otherwise frames would
        // refer to an object of the wrong kind.
        if (wantsUID && db->GetClass(data_.uid) != wanted) {
            return kInvalidItem;
        }
        // Written as a negated comparison so that a NaN is refused together with negative values,
        // while zero passes.
        if ((data_.attribute == Attribute::kStrokeWeight ||
             data_.attribute == Attribute::kCorner) &&
            !(data_.value >= 0)) {
            return kOutOfRange;
        }
        // This copy lives until changeFrames returns, which is why the lambda can hold it by
        // reference.
        const GraphicAttrCmdData d = data_;
        return changeFrames(db, GetItemList().uids(), [&d](GraphicAttributes& a) {
            switch (d.attribute) {
            case Attribute::kFill:
                a.fill = d.uid;
                break;
            case Attribute::kStroke:
                a.stroke = d.uid;
                break;
            case Attribute::kStrokeWeight:
                a.strokeWeight = d.value;
                break;
            case Attribute::kStrokeAlignment:
                a.strokeAlignment = d.alignment;
                break;
            // Effect and radius change together, so a caller who wants a new radius only must also
            // pass the current effect.
            case Attribute::kCorner:
                a.cornerEffect = d.corner;
                a.cornerRadius = d.value;
                break;
            case Attribute::kStrokeType:
                a.strokeType = d.uid;
                break;
            }
        });
    }

private:
    GraphicAttrCmdData data_;
};

// Records the style on each frame and gives it the style's fill, stroke and weight where the
// style sets them.
class ApplyObjectStyleCmd : public Command {
public:
    ApplyObjectStyleCmd() : Command(kCmd::kApplyObjectStyle, PMString(u"Apply object style")) {}
    ObjectStyleCmdData* objectStyleData() override { return &data_; }

protected:
    ErrorCode Do() override {
        if (!allFramesOrGroups(GetItemList())) {
            return kInvalidItem;
        }
        IDataBase* db = GetItemList().GetDataBase();
        const auto* style = db->instantiate<IStyle>(data_.style);
        // Styles of other kinds are refused, and so is a group of styles.
        if (style == nullptr || style->kind() != StyleKind::kObject || style->isGroup()) {
            return kInvalidItem;
        }
        const StyleAttributes& a = style->attributes();
        // The style's swatches are tested before a frame is touched. An unset entry is skipped;
        // kInvalidUID counts as set, passes the test and is later written to the frames as it is.
        for (const auto uid : {a.frameFill, a.frameStroke}) {
            if (uid && *uid != kInvalidUID && db->GetClass(*uid) != kClass::kSwatch) {
                return kInvalidItem;
            }
        }
        applyTo(db, GetItemList().uids(), style->GetUID(), a);
        return kSuccess;
    }

private:
    static void applyTo(IDataBase* db, const std::vector<UID>& uids, UID style,
                        const StyleAttributes& a) {
        for (UID uid : uids) {
            Object* object = db->instantiate(uid);
            if (auto* spline = dynamic_cast<ISplineItem*>(object)) {
                spline->SetObjectStyle(style);
                GraphicAttributes& g = spline->attributes();
                // A style that sets only the fill replaces the fill and leaves the frame's stroke
                // and weight alone.
                g.fill = a.frameFill.value_or(g.fill);
                g.stroke = a.frameStroke.value_or(g.stroke);
                // A negative weight in the style is passed over and the frame keeps its own, so
                // the style is still applied.
                if (a.frameStrokeWeight && *a.frameStrokeWeight >= 0) {
                    g.strokeWeight = *a.frameStrokeWeight;
                }
            } else if (object != nullptr && object->GetClass() == kClass::kGroup) {
                // The group itself records no style; only the frames below it do, at whatever
                // depth.
                applyTo(db, object->hierarchy()->children(), style, a);
            }
        }
    }

    ObjectStyleCmdData data_;
};

// Gives each listed item the same bounds, stated in pasteboard coordinates and converted to the
// item's own for each one.
class SetGeometryCmd : public Command {
public:
    SetGeometryCmd() : Command(kCmd::kSetGeometry, PMString(u"Resize")) {}
    GeometryCmdData* geometryData() override { return &data_; }

protected:
    ErrorCode Do() override {
        const UIDList& items = GetItemList();
        const PMRect& b = data_.bounds;
        if (!allMovable(items) || items.empty()) {
            return kInvalidItem;
        }
        // Zero width or height is accepted; inverted bounds are not.
        if (!(b.right >= b.left && b.bottom >= b.top)) {
            return kOutOfRange;
        }
        IDataBase* db = items.GetDataBase();
        for (UID uid : items.uids()) {
            const PMMatrix m = toPasteboard(db, uid);
            // Only the matrix's offset is taken out. With tx 40, bounds from 100 to 300 across
            // become 60 to 260 locally.
            PMRect local{b.left - m.tx, b.top - m.ty, b.right - m.tx, b.bottom - m.ty};
            if (data_.boundsIncludeStroke) {
                const PMReal out = strokeOutset(db, uid);
                // The given bounds describe the outer edge of the stroke, so the path lies inside
                // them by the outset on each side. With an outset of 2, local 60 to 260 becomes 62
                // to 258.
                local = {local.left + out, local.top + out, local.right - out, local.bottom - out};
                // A box too small for its stroke turns inside out: 0 to 3 with an outset of 2
                // gives 2 to 1, which is out of range.
                if (local.right < local.left || local.bottom < local.top) {
                    return kOutOfRange;
                }
            }
            if (const ErrorCode err = setLocalBounds(db, uid, local); err != kSuccess) {
                return err;
            }
        }
        return kSuccess;
    }

private:
    GeometryCmdData data_;
};

// Reads only the delta of the geometry data; the bounds and the stroke flag play no part here.
class MovePageItemsCmd : public Command {
public:
    MovePageItemsCmd() : Command(kCmd::kMovePageItems, PMString(u"Move")) {}
    GeometryCmdData* geometryData() override { return &data_; }

protected:
    ErrorCode Do() override {
        if (!allMovable(GetItemList())) {
            return kInvalidItem;
        }
        for (UID uid : GetItemList().uids()) {
            if (const ErrorCode err = moveLocal(GetItemList().GetDataBase(), uid, data_.delta);
                err != kSuccess) {
                return err;
            }
        }
        return kSuccess;
    }

private:
    GeometryCmdData data_;
};

// Creates a frame on the spread layer named as parent. The item list is not used, so everything
// the command needs has to be in its data object.
class NewPageItemCmd : public Command {
public:
    NewPageItemCmd(ClassID id, PathKind kind) : Command(id, PMString(u"New frame")) {
        data_.pathKind = kind;
    }
    INewPageItemCmdData* newPageItemData() override { return &data_; }
    // The history captures the database returned here. It has to come from the parent, since this
    // command works without an item list.
    IDataBase* GetTargetDataBase() override { return data_.parent.GetDataBase(); }

protected:
    ErrorCode Do() override {
        const ISpreadLayer* layer = itemLayer(data_.parent);
        if (layer == nullptr) {
            return kInvalidItem;
        }
        // The two points are opposite corners of the frame and may come in either order.
        if (data_.points.size() != 2) {
            return kOutOfRange;
        }
        IDataBase* db = data_.parent.GetDataBase();
        const PMMatrix m = toPasteboard(db, layer->GetUID());
        const PMPoint a = data_.points[0];
        const PMPoint b = data_.points[1];
        // Sorts the corners and takes out the layer's offset. Points (200, 50) and (100, 150) with
        // an offset of (10, 20) give left 90, top 30, right 190 and bottom 130.
        const PMRect bounds{std::min(a.x, b.x) - m.tx, std::min(a.y, b.y) - m.ty,
                            std::max(a.x, b.x) - m.tx, std::max(a.y, b.y) - m.ty};
        ISplineItem* item = newSplineItem(db, layer->GetUID(), bounds, data_.pathKind,
                                          data_.content, data_.attrType);
        if (item == nullptr) {
            return kFailure;
        }
        setMade(UIDList(item->GetRef()));
        return kSuccess;
    }

private:
    INewPageItemCmdData data_;
};

// Members must share one parent (a spread layer or a group).
class GroupCmd : public Command {
public:
    GroupCmd() : Command(kCmd::kGroup, PMString(u"Group")) {}

protected:
    ErrorCode Do() override {
        const UIDList items = GetItemList();
        if (!allMovable(items) || items.empty()) {
            return kInvalidItem;
        }
        IDataBase* db = items.GetDataBase();
        // The first item's parent is the one that the others are compared with.
        const UID parent = db->instantiate(items[0])->hierarchy()->GetParentUID();
        const Object* parentObject = db->instantiate(parent);
        if (parentObject == nullptr || parentObject->hierarchy() == nullptr) {
            return kInvalidItem;
        }
        std::vector<std::pair<int32_t, UID>> ordered;
        for (UID uid : items.uids()) {
            if (db->instantiate(uid)->hierarchy()->GetParentUID() != parent) {
                return kNotAllowed;
            }
            // Pairing each item with its index in the parent lets the sort restore the stacking
            // order, whatever order the items were listed in.
            ordered.emplace_back(parentObject->hierarchy()->GetChildIndex(uid), uid);
        }
        std::sort(ordered.begin(), ordered.end());
        // An item listed twice gives two equal pairs, adjacent after sorting. The extra one has to
        // go, because the index below is worked out from the number of members.
        ordered.erase(std::unique(ordered.begin(), ordered.end()), ordered.end());
        auto* group = db->create<IGroupItem>();
        if (group == nullptr) {
            return kFailure;
        }
        // The group takes the place of its topmost member.
        const int32_t at = ordered.back().first - static_cast<int32_t>(ordered.size()) + 1;
        // Attaching in sorted order keeps the members stacked as before, and must come before the
        // group is attached, since the index above assumes that they have left the parent.
        for (const auto& entry : ordered) {
            attach(db, group->GetUID(), entry.second);
        }
        attach(db, parent, group->GetUID(), at);
        setMade(UIDList(group->GetRef()));
        return kSuccess;
    }
};

// Dissolves each listed group, puts its children where it stood in the parent and reports them as
// the made items. Groups nested inside stay whole unless they are listed too.
class UngroupCmd : public Command {
public:
    UngroupCmd() : Command(kCmd::kUngroup, PMString(u"Ungroup")) {}

protected:
    ErrorCode Do() override {
        const UIDList items = GetItemList();
        if (!openDB(items) || items.empty() ||
            !std::all_of(items.uids().begin(), items.uids().end(), [&](UID uid) {
                return items.GetDataBase()->GetClass(uid) == kClass::kGroup;
            })) {
            return kInvalidItem;
        }
        IDataBase* db = items.GetDataBase();
        UIDList members(db);
        for (UID uid : items.uids()) {
            const Object* group = db->instantiate(uid);
            const UID parent = group->hierarchy()->GetParentUID();
            const Object* parentObject = db->instantiate(parent);
            // Read before the group is detached, as afterwards the parent no longer has an index
            // for it.
            int32_t at =
                parentObject == nullptr ? -1 : parentObject->hierarchy()->GetChildIndex(uid);
            // A copy, because reattaching the children changes the group's own list during the
            // loop.
            const std::vector<UID> children = group->hierarchy()->children();
            detach(db, uid);
            for (UID child : children) {
                if (parentObject != nullptr) {
                    // Counting up keeps the children's order: a group at index 2 with three
                    // children puts them at 2, 3 and 4.
                    attach(db, parent, child, at < 0 ? -1 : at++);
                } else {
                    // A group without a parent has no place to hand on, so its children end up
                    // detached as well.
                    detach(db, child);
                }
                members.Append(child);
            }
            // The group object goes last, when its children have been moved out of it.
            db->remove(uid);
        }
        setMade(members);
        return kSuccess;
    }
};

// Copies land on top of the target spread layer at the same place in spread coordinates.
class DuplicatePageItemsCmd : public Command {
public:
    DuplicatePageItemsCmd() : Command(kCmd::kDuplicatePageItems, PMString(u"Duplicate")) {}
    CopyCmdData* copyData() override { return &data_; }

protected:
    ErrorCode Do() override {
        const UIDList items = GetItemList();
        if (!allMovable(items)) {
            return kInvalidItem;
        }
        // The target's UID counts only if the target also names a database; otherwise it is
        // treated as no target.
        UID target = data_.target.GetUID();
        if (data_.target.GetDataBase() == nullptr) {
            target = kInvalidUID;
        } else if (data_.target.GetDataBase() != items.GetDataBase()) {
            return kNotAllowed; // copies into another document go through snippets
        }
        IDataBase* db = items.GetDataBase();
        if (target == kInvalidUID) {
            // Without a target the copies stay on each item's own spread layer.
            for (UID uid : items.uids()) {
                // Tested for the whole list first, so that copying starts only when each item has
                // a layer to go to.
                if (spreadLayerForItem(UIDRef(db, uid)) == kInvalidUID) {
                    return kInvalidItem;
                }
            }
        } else if (itemLayer(UIDRef(db, target)) == nullptr) {
            // The pages layer is refused as a target, as is anything that is not a spread layer.
            return kInvalidItem;
        }
        // One session serves the whole loop, so that what the items have in common, such as a
        // story running through several frames, is copied once and shared by the copies.
        CopySession session;
        UIDList copies(db);
        for (UID uid : items.uids()) {
            // With a target, copies from different spread layers are all gathered on that one
            // layer.
            const UID layer = target != kInvalidUID ? target : spreadLayerForItem(UIDRef(db, uid));
            const UID copy = copyPageItem(db, uid, layer, session);
            if (copy == kInvalidUID) {
                return kFailure;
            }
            copies.Append(copy);
        }
        setMade(copies);
        return kSuccess;
    }

private:
    CopyCmdData data_;
};

} // namespace

// Two pairs of IDs share a class: both delete commands, and both commands for a new frame, which
// start with a rectangular path. The ID is passed on in these cases so that the command still
// reports the one it was created with. An unknown ID gives null, and createCommand then asks the
// next factory.
std::unique_ptr<Command> makePageItemCommand(ClassID classID) {
    switch (classID) {
    case kCmd::kDeletePageItems:
    case kCmd::kDeletePageItem:
        return std::make_unique<DeletePageItemsCmd>(classID);
    case kCmd::kSetNonPrinting:
        return std::make_unique<SetNonPrintingCmd>();
    case kCmd::kSetGraphicAttr:
        return std::make_unique<SetGraphicAttrCmd>();
    case kCmd::kApplyObjectStyle:
        return std::make_unique<ApplyObjectStyleCmd>();
    case kCmd::kSetGeometry:
        return std::make_unique<SetGeometryCmd>();
    case kCmd::kMovePageItems:
        return std::make_unique<MovePageItemsCmd>();
    case kCmd::kNewRectangle:
        return std::make_unique<NewPageItemCmd>(classID, PathKind::kRect);
    case kCmd::kNewPageItem:
        return std::make_unique<NewPageItemCmd>(classID, PathKind::kRect);
    case kCmd::kGroup:
        return std::make_unique<GroupCmd>();
    case kCmd::kUngroup:
        return std::make_unique<UngroupCmd>();
    case kCmd::kDuplicatePageItems:
        return std::make_unique<DuplicatePageItemsCmd>();
    default:
        return nullptr;
    }
}

} // namespace host::detail
