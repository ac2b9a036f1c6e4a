/*
 * Carries out importing a file, placing it on a layer or in a frame, and fitting content to its
 * frame. makePlaceCommand picks the command object for a class id; the caller fills the data
 * struct that the object exposes and sets the item list, and Do then works from both.
 * ImportAndPlaceCmd and PlaceInFrameCmd share placeInFrame, so both put content into a frame by
 * the same steps. Results go back through the command's item list.
 */
#include "commands/commandFactories.h"
#include "host/Application.h"
#include "host/IDataBase.h"
#include "host/IDocumentLayer.h"
#include "host/IGraphicItem.h"
#include "host/ISplineItem.h"
#include "host/ISpread.h"
#include "host/ISpreadLayer.h"
#include "host/placeUtils.h"
#include "model/model.h"

#include <algorithm>

// Import, placing and fitting commands.
namespace host::detail {

namespace {

bool openDB(const IDataBase* db) {
    return db != nullptr && db->IsValid();
}

// The graphic frame and its content for a frame or its content; false for anything else.
bool frameAndContent(IDataBase* db, UID uid, ISplineItem*& frame, IGraphicItem*& content) {
    frame = nullptr;
    content = nullptr;
    if (!openDB(db)) {
        return false;
    }
    // Content is tried first: its frame is then its hierarchy parent, and content without a spline
    // item as parent counts as a failure.
    if (auto* graphic = db->instantiate<IGraphicItem>(uid)) {
        content = graphic;
        frame = db->instantiate<ISplineItem>(graphic->hierarchy()->GetParentUID());
        return frame != nullptr;
    }
    frame = db->instantiate<ISplineItem>(uid);
    if (frame == nullptr) {
        return false;
    }
    // Success does not promise content. A frame whose first child is no graphic item leaves
    // content null, so FitContentCmd tests that separately.
    const UID child = frame->hierarchy()->GetChildUID(0);
    content = db->instantiate<IGraphicItem>(child);
    return true;
}

ErrorCode placeInFrame(IDataBase* db, UID item, UID frameUID) {
    auto* frame = openDB(db) ? db->instantiate<ISplineItem>(frameUID) : nullptr;
    auto* graphic = openDB(db) ? db->instantiate<IGraphicItem>(item) : nullptr;
    // A text frame takes no graphic, and an item that already has a parent is refused, so one item
    // cannot end up under two frames.
    if (frame == nullptr || graphic == nullptr || frame->GetContentType() == ContentType::kText ||
        graphic->hierarchy()->GetParentUID() != kInvalidUID) {
        return kInvalidItem;
    }
    // The child list is copied first, so the loop does not walk the frame's own list while its
    // items are being deleted. Whatever the frame held before is replaced, not kept beside the new
    // item.
    const std::vector<UID> old = frame->hierarchy()->children();
    for (UID child : old) {
        deletePageItem(db, child);
    }
    const PMRect native = graphic->GetNativeBounds();
    // Shifts without scaling, so that the native top left corner lands on the origin: bounds
    // starting at (10, 20) give a shift of (-10, -20).
    graphic->SetContentTransform({1, 0, 0, 1, -native.left, -native.top});
    attach(db, frameUID, item, 0);
    frame->SetContentType(ContentType::kGraphic);
    return kSuccess;
}

class ImportCmd : public Command {
public:
    explicit ImportCmd(ClassID id) : Command(id, PMString(u"Import")) {}
    ImportCmdData* importData() override { return &data_; }
    IDataBase* GetTargetDataBase() override { return data_.db; }

protected:
    ErrorCode Do() override {
        UID item = kInvalidUID;
        std::string why;
        const ErrorCode err = importFile(data_.db, data_.uri, item, why);
        if (err != kSuccess) {
            return err;
        }
        // The new item has no parent yet; the item list is how the caller, or the place gun below,
        // gets hold of it.
        SetItemList(UIDList(data_.db, {item}));
        // Either the flag in the data or the class id loads the place gun, which is why the
        // constructor keeps the id it was made with.
        if (data_.usePlaceGun != 0 || GetClassID() == kCmd::kImportWithPlaceGun) {
            GetApplication().placeGun() = GetItemList();
        }
        return kSuccess;
    }

private:
    ImportCmdData data_;
};

class ImportAndPlaceCmd : public Command {
public:
    ImportAndPlaceCmd() : Command(kCmd::kImportAndPlace, PMString(u"Place")) {}
    ImportCmdData* importData() override { return &import_; }
    PlaceCmdData* placeData() override { return &place_; }
    IDataBase* GetTargetDataBase() override { return place_.layer.GetDataBase(); }

protected:
    ErrorCode Do() override {
        IDataBase* db = place_.layer.GetDataBase();
        const auto* layer =
            openDB(db) ? db->instantiate<ISpreadLayer>(place_.layer.GetUID()) : nullptr;
        const auto* docLayer =
            layer == nullptr ? nullptr : db->instantiate<IDocumentLayer>(layer->GetDocLayerUID());
        const auto* spread = layer == nullptr
                                 ? nullptr
                                 : db->instantiate<ISpread>(layer->hierarchy()->GetParentUID());
        // All of this is checked before the import, so a bad target creates nothing in the
        // document. The pages layer takes no placed items, and the import must go to the same
        // database as the layer.
        if (docLayer == nullptr || docLayer->IsPagesLayer() || spread == nullptr ||
            place_.points.empty() || import_.db != db) {
            return kInvalidItem;
        }
        UID item = kInvalidUID;
        std::string why;
        if (const ErrorCode err = importFile(db, import_.uri, item, why); err != kSuccess) {
            return err;
        }
        const auto* graphic = db->instantiate<IGraphicItem>(item);
        // The points include the spread's pasteboard offset, and the frame needs them without it.
        // With offset (100, 50), point (130, 90) becomes (30, 40); a 200 by 100 image then gets
        // the bounds 30, 40, 230, 140.
        const PMPoint offset = spread->GetPasteboardOffset();
        const PMPoint a{place_.points[0].x - offset.x, place_.points[0].y - offset.y};
        PMRect bounds{a.x, a.y, a.x + graphic->GetNativeBounds().Width(),
                      a.y + graphic->GetNativeBounds().Height()};
        // Two points give the frame's opposite corners, in whichever direction they were dragged.
        // Only the frame takes this size; the content keeps its native scale until a fit command
        // runs.
        if (place_.points.size() >= 2) {
            const PMPoint b{place_.points[1].x - offset.x, place_.points[1].y - offset.y};
            bounds = {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x),
                      std::max(a.y, b.y)};
        }
        ISplineItem* frame =
            newSplineItem(db, layer->GetUID(), bounds, PathKind::kRect, ContentType::kGraphic,
                          INewPageItemCmdData::kNoGraphicAttributes);
        // The item was already imported; without a frame it would stay behind with no parent.
        if (frame == nullptr) {
            deletePageItem(db, item);
            return kFailure;
        }
        placeInFrame(db, item, frame->GetUID());
        // The result is the frame, not the graphic inside it; importAndPlace returns this entry.
        SetItemList(UIDList(db, {frame->GetUID()}));
        return kSuccess;
    }

private:
    ImportCmdData import_;
    PlaceCmdData place_;
};

class PlaceInFrameCmd : public Command {
public:
    PlaceInFrameCmd() : Command(kCmd::kPlaceInFrame, PMString(u"Place")) {}
    PlaceInFrameCmdData* placeInFrameData() override { return &data_; }

protected:
    ErrorCode Do() override {
        return placeInFrame(GetItemList().GetDataBase(), data_.item, data_.frame);
    }

private:
    PlaceInFrameCmdData data_;
};

PMRect centred(const PMRect& in, PMReal width, PMReal height) {
    const PMPoint c = in.Center();
    return {c.x - width / 2, c.y - height / 2, c.x + width / 2, c.y + height / 2};
}

class FitContentCmd : public Command {
public:
    FitContentCmd() : Command(kCmd::kFitContent, PMString(u"Fit")) {}
    FitCmdData* fitData() override { return &data_; }

protected:
    ErrorCode Do() override {
        IDataBase* db = GetItemList().GetDataBase();
        ISplineItem* frame = nullptr;
        IGraphicItem* content = nullptr;
        // Works on exactly one item, which may be the frame or its content; both lead to the same
        // pair.
        if (GetItemList().size() != 1 || !frameAndContent(db, GetItemList()[0], frame, content) ||
            content == nullptr) {
            return kInvalidItem;
        }
        const PMRect box = frame->GetPathBounds();
        const auto now = localBounds(db, content->GetUID());
        // Both sizes are divisors below, so content without width or height cannot be fitted.
        if (!now || now->Width() <= 0 || now->Height() <= 0) {
            return kInvalidItem;
        }
        // With a box of 200 by 100 and content of 400 by 100, sx is 0.5 and sy is 1. Fitting
        // proportionally takes 0.5 and gives 200 by 50, all inside the frame; filling takes 1 and
        // gives 400 by 100, which covers the frame and overhangs its sides.
        const PMReal sx = box.Width() / now->Width();
        const PMReal sy = box.Height() / now->Height();
        switch (data_.kind) {
        case FitKind::kContentToFrame:
            return setLocalBounds(db, content->GetUID(), box);
        case FitKind::kContentProportionally: {
            const PMReal s = std::min(sx, sy);
            return setLocalBounds(db, content->GetUID(),
                                  centred(box, now->Width() * s, now->Height() * s));
        }
        case FitKind::kFillProportionally: {
            const PMReal s = std::max(sx, sy);
            return setLocalBounds(db, content->GetUID(),
                                  centred(box, now->Width() * s, now->Height() * s));
        }
        case FitKind::kCenterContent:
            return setLocalBounds(db, content->GetUID(), centred(box, now->Width(), now->Height()));
        // The one case that changes the frame: it takes the content's present bounds, and the
        // content's are not set.
        case FitKind::kFrameToContent:
            return setLocalBounds(db, frame->GetUID(), *now);
        }
        return kInvalidItem;
    }

private:
    FitCmdData data_;
};

} // namespace

std::unique_ptr<Command> makePlaceCommand(ClassID classID) {
    switch (classID) {
    // Both ids share one class; the id passed on decides in Do whether the place gun is loaded.
    case kCmd::kImport:
    case kCmd::kImportWithPlaceGun:
        return std::make_unique<ImportCmd>(classID);
    case kCmd::kImportAndPlace:
        return std::make_unique<ImportAndPlaceCmd>();
    case kCmd::kPlaceInFrame:
        return std::make_unique<PlaceInFrameCmd>();
    case kCmd::kFitContent:
        return std::make_unique<FitContentCmd>();
    default:
        return nullptr;
    }
}

} // namespace host::detail
