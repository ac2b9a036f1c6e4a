/*
 * Adds, deletes and duplicates spreads, and creates, deletes, shows and activates document layers.
 * Commands that create something take the document from their data object, checked by documentOf,
 * while the others work on an item list checked by listsOnly. The document's own list of spreads
 * must match the spread objects, so deleting and duplicating edit both and then call
 * restackSpreads. Layer rules, such as keeping the pages layer, are tested before a layer is
 * deleted.
 */
#include "commands/commandFactories.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentLayer.h"
#include "host/ISpread.h"
#include "model/model.h"
#include "text/storyModel.h"

#include <algorithm>
#include <map>
#include <set>

// Commands on spreads and layers.
namespace host::detail {

namespace {

// Most pages one new spread may hold.
constexpr int32_t kMaxPagesPerSpread = 10;
// Limits how many spreads a single command can add.
constexpr int32_t kMaxNewSpreads = 10000;

// Accepts only a reference to the root object of a valid database; a reference to some other
// object in the same document gives null.
IDocument* documentOf(const UIDRef& ref) {
    IDataBase* db = ref.GetDataBase();
    if (db == nullptr || !db->IsValid() || ref.GetUID() != db->GetRootUID()) {
        return nullptr;
    }
    return db->document();
}

// Refuses an empty list, unlike the checks of the page item commands. After it has passed, callers
// use the document and the first item without testing them again.
bool listsOnly(const UIDList& items, ClassID classID) {
    const IDataBase* db = items.GetDataBase();
    return db != nullptr && db->IsValid() && db->document() != nullptr && !items.empty() &&
           std::all_of(items.uids().begin(), items.uids().end(),
                       [&](UID uid) { return db->GetClass(uid) == classID; });
}

// Takes its input from two data objects: position, page count and page size from one, the number
// of spreads from the other.
class NewSpreadCmd : public Command {
public:
    NewSpreadCmd() : Command(kCmd::kNewSpread, PMString(u"New spread")) {}
    NewSpreadCmdData* newSpreadData() override { return &data_; }
    SpreadRefCmdData* spreadRefData() override { return &ref_; }
    // Without an item list, the database for the undo history has to come from the document
    // reference.
    IDataBase* GetTargetDataBase() override { return data_.doc.GetDataBase(); }

protected:
    ErrorCode Do() override {
        IDocument* doc = documentOf(data_.doc);
        if (doc == nullptr) {
            return kInvalidItem;
        }
        // One to ten pages are allowed, and the negated comparisons turn away a NaN size along
        // with zero and negative ones.
        if (data_.pageCount < 1 || data_.pageCount > kMaxPagesPerSpread || !(data_.pageWidth > 0) ||
            !(data_.pageHeight > 0)) {
            return kOutOfRange;
        }
        if (ref_.spreadCount < 1 || ref_.spreadCount > kMaxNewSpreads) {
            return kOutOfRange;
        }
        UIDList made(doc->GetDataBase());
        for (int32_t i = 0; i < ref_.spreadCount; ++i) {
            // Each further spread goes one place later, so three spreads at position 4 land at 4,
            // 5 and 6 in the order made. A negative position is passed on as -1 each time.
            const int32_t position = data_.position < 0 ? -1 : data_.position + i;
            const UID spread =
                newSpread(doc, position, data_.pageCount, data_.pageWidth, data_.pageHeight);
            if (spread == kInvalidUID) {
                return kFailure;
            }
            made.Append(spread);
        }
        setMade(std::move(made));
        return kSuccess;
    }

private:
    NewSpreadCmdData data_;
    SpreadRefCmdData ref_;
};

class DeleteSpreadsCmd : public Command {
public:
    DeleteSpreadsCmd() : Command(kCmd::kDeleteSpreads, PMString(u"Delete spreads")) {}

protected:
    ErrorCode Do() override {
        const UIDList& items = GetItemList();
        if (!listsOnly(items, kClass::kSpread)) {
            return kInvalidItem;
        }
        IDocument* doc = items.GetDataBase()->document();
        // The set drops repeated entries, which would otherwise inflate the count: in a document
        // of three spreads, the list A, A, B counts as two and is allowed.
        const std::set<UID> going(items.uids().begin(), items.uids().end());
        // At least one spread has to remain, so a list naming them all is refused before anything
        // is deleted.
        if (going.size() >= doc->spreads().size()) {
            return kCannotDeleteAllSpreads;
        }
        for (UID uid : going) {
            auto& spreads = doc->spreads();
            // The entry leaves the document's list before the object is deleted, so the list does
            // not name a spread that is gone.
            spreads.erase(std::remove(spreads.begin(), spreads.end(), uid), spreads.end());
            deletePageItem(items.GetDataBase(), uid);
        }
        // One call after the loop is enough, since only the final set of spreads matters.
        restackSpreads(doc);
        return kSuccess;
    }
};

// Copies are appended to the target document, which must be the source's own document:
// copying into another database would need its styles and swatches remapped.
class DuplicateSpreadsCmd : public Command {
public:
    DuplicateSpreadsCmd() : Command(kCmd::kDuplicateSpreads, PMString(u"Duplicate spreads")) {}
    TargetDocData* targetDocData() override { return &data_; }

protected:
    ErrorCode Do() override {
        // Emptied first, so that a refused or failed run does not show the results of an earlier
        // one.
        results() = UIDList(GetItemList().GetDataBase());
        const UIDList& items = GetItemList();
        if (!listsOnly(items, kClass::kSpread)) {
            return kInvalidItem;
        }
        IDataBase* db = items.GetDataBase();
        // The target document may be left unset, which means the source's own.
        if (data_.doc.GetDataBase() != nullptr &&
            (data_.doc.GetDataBase() != db || documentOf(data_.doc) == nullptr)) {
            return kNotAllowed;
        }
        IDocument* doc = db->document();
        // Frames of one story inside the set share one copied story.
        CopySession session;
        UIDList made(db);
        for (UID uid : items.uids()) {
            const UID copy = copyPageItem(db, uid, kInvalidUID, session);
            if (copy == kInvalidUID) {
                return kFailure;
            }
            // copyPageItem is given no parent here, so the copy has to be entered in the
            // document's list by hand.
            doc->spreads().push_back(copy);
            made.Append(copy);
        }
        restackSpreads(doc);
        // Filled only after all copies have succeeded, in the order of the items listed.
        results() = made;
        return kSuccess;
    }

private:
    TargetDocData data_;
};

// Makes one document layer from the settings in its data object and reports it as the made item.
class NewLayerCmd : public Command {
public:
    NewLayerCmd() : Command(kCmd::kNewLayer, PMString(u"New layer")) {}
    NewLayerCmdData* newLayerData() override { return &data_; }
    IDataBase* GetTargetDataBase() override { return data_.doc.GetDataBase(); }

protected:
    ErrorCode Do() override {
        IDocument* doc = documentOf(data_.doc);
        if (doc == nullptr) {
            return kInvalidItem;
        }
        const UID layer = newDocLayer(doc, data_);
        if (layer == kInvalidUID) {
            return kFailure;
        }
        setMade(UIDList(UIDRef(doc->GetDataBase(), layer)));
        return kSuccess;
    }

private:
    NewLayerCmdData data_;
};

// The pages layer stays, and so does at least one layer for page items.
class DeleteLayerCmd : public Command {
public:
    DeleteLayerCmd() : Command(kCmd::kDeleteLayer, PMString(u"Delete layer")) {}

protected:
    ErrorCode Do() override {
        const UIDList& items = GetItemList();
        if (!listsOnly(items, kClass::kDocumentLayer)) {
            return kInvalidItem;
        }
        IDocument* doc = items.GetDataBase()->document();
        const std::set<UID> going(items.uids().begin(), items.uids().end());
        // All listed layers are tested before the first is deleted, so a list that includes the
        // pages layer deletes nothing.
        for (UID uid : going) {
            if (items.GetDataBase()->instantiate<IDocumentLayer>(uid)->IsPagesLayer()) {
                return kNotAllowed;
            }
        }
        // The added one stands for the pages layer. With four layers, deleting two gives 3, below
        // 4, and is allowed; deleting three gives 4 and is refused, as only the pages layer would
        // remain.
        if (going.size() + 1 >= doc->layers().size()) {
            return kNotAllowed;
        }
        for (UID uid : going) {
            deleteDocLayer(doc, uid);
        }
        return kSuccess;
    }
};

// Shows or hides layers.
class SetLayerStateCmd : public Command {
public:
    SetLayerStateCmd() : Command(kCmd::kSetLayerState, PMString(u"Layer visibility")) {}
    BoolCmdData* boolData() override { return &data_; }

protected:
    ErrorCode Do() override {
        if (!listsOnly(GetItemList(), kClass::kDocumentLayer)) {
            return kInvalidItem;
        }
        for (UID uid : GetItemList().uids()) {
            // The pages layer is not excluded here, so it can be hidden like the others.
            GetItemList().GetDataBase()->instantiate<IDocumentLayer>(uid)->SetVisible(data_.value);
        }
        return kSuccess;
    }

private:
    BoolCmdData data_;
};

// Takes exactly one layer, because a document has a single active layer.
class SetActiveLayerCmd : public Command {
public:
    SetActiveLayerCmd() : Command(kCmd::kSetActiveLayer, PMString(u"Active layer")) {}
    ActiveLayerCmdData* activeLayerData() override { return &data_; }

protected:
    ErrorCode Do() override {
        const UIDList& items = GetItemList();
        if (!listsOnly(items, kClass::kDocumentLayer) || items.size() != 1) {
            return kInvalidItem;
        }
        // The document reference is optional; if it is set, it must belong to the same database as
        // the layer.
        if (data_.doc.GetDataBase() != nullptr && data_.doc.GetDataBase() != items.GetDataBase()) {
            return kNotAllowed;
        }
        IDocument* doc = items.GetDataBase()->document();
        // The pages layer takes no new items and so cannot become the active one.
        if (items.GetDataBase()->instantiate<IDocumentLayer>(items[0])->IsPagesLayer()) {
            return kNotAllowed;
        }
        doc->SetActiveLayer(items[0]);
        return kSuccess;
    }

private:
    ActiveLayerCmdData data_;
};

} // namespace

// Gives null for an ID that belongs to another topic, which lets createCommand go on to the next
// factory.
std::unique_ptr<Command> makeSpreadLayerCommand(ClassID classID) {
    switch (classID) {
    case kCmd::kNewSpread:
        return std::make_unique<NewSpreadCmd>();
    case kCmd::kDeleteSpreads:
        return std::make_unique<DeleteSpreadsCmd>();
    case kCmd::kDuplicateSpreads:
        return std::make_unique<DuplicateSpreadsCmd>();
    case kCmd::kNewLayer:
        return std::make_unique<NewLayerCmd>();
    case kCmd::kDeleteLayer:
        return std::make_unique<DeleteLayerCmd>();
    case kCmd::kSetLayerState:
        return std::make_unique<SetLayerStateCmd>();
    case kCmd::kSetActiveLayer:
        return std::make_unique<SetActiveLayerCmd>();
    default:
        return nullptr;
    }
}

} // namespace host::detail
