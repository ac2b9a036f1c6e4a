/*
 * Moves the selected items through an application-wide scrap that lives in a database of its own.
 * Cut builds a fresh scrap document, copies the selection into it, deletes the originals and only
 * then replaces the old scrap; Paste copies the scrap onto the active spread layer and selects the
 * result. The scrap list and its database belong together, so Cut closes the old database before
 * it overwrites the list.
 */
#include "host/ISelectionManager.h"

#include "model/crossCopy.h"
#include "model/model.h"

#include "host/Application.h"
#include "host/CmdUtils.h"
#include "host/Command.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentLayer.h"
#include "host/ISpread.h"

namespace host {

namespace {

// The spread layer that takes pasted items: the context's spread on its active layer, which
// must be an unlocked layer of items.
UID pasteLayer(const IActiveContext& context) {
    IDataBase* db = context.document.GetDataBase();
    // The nulls chain: an invalid database gives no layer and no layer gives no spread. The one
    // test on spread below therefore also covers the use of layer.
    const auto* layer =
        db == nullptr || !db->IsValid() ? nullptr : db->instantiate<IDocumentLayer>(context.layer);
    const auto* spread = layer == nullptr ? nullptr : db->instantiate<ISpread>(context.spread);
    if (spread == nullptr || layer->IsLocked() || layer->IsPagesLayer()) {
        return kInvalidUID;
    }
    return spread->GetLayerUID(context.layer);
}

bool scrapHoldsItems() {
    const UIDList& scrap = GetApplication().scrap();
    return !scrap.empty() && scrap.GetDataBase() != nullptr && scrap.GetDataBase()->IsValid();
}

} // namespace

bool ISelectionManager::CanCut() const {
    return !items_.empty() && items_.GetDataBase() != nullptr && items_.GetDataBase()->IsValid();
}

// Until the last steps a failure leaves the previous scrap in place, and each failure path closes
// the new database if one was made.
ErrorCode ISelectionManager::Cut() {
    if (!CanCut()) {
        return kNotAllowed;
    }
    IDataBase* scrapDB = IDataBase::create();
    IDocument* scrapDoc =
        scrapDB == nullptr ? nullptr : detail::buildNewDocument(scrapDB, PMString(u"Scrap"));
    const auto* spread = scrapDoc == nullptr || scrapDoc->spreads().empty()
                             ? nullptr
                             : scrapDB->instantiate<ISpread>(scrapDoc->spreads()[0]);
    // The copies go to the layer at index 1, so the scrap document needs at least two layers.
    if (spread == nullptr || scrapDoc->layers().size() < 2) {
        if (scrapDB != nullptr) {
            scrapDB->close();
        }
        return kFailure;
    }
    const UIDList copied =
        detail::copyItemsToDatabase(items_, scrapDB, spread->GetLayerUID(scrapDoc->layers()[1]));
    // A partial copy must stop here, because the next step deletes all the originals and the
    // uncopied ones would be lost.
    if (copied.size() != items_.size()) {
        scrapDB->close();
        return kFailure;
    }
    // The copy is safe: now the originals go, in one command.
    auto cmd = createCommand(kCmd::kDeletePageItems);
    if (cmd == nullptr) {
        scrapDB->close();
        return kFailure;
    }
    cmd->SetItemList(items_);
    if (const ErrorCode err = CmdUtils::ProcessCommand(cmd.get()); err != kSuccess) {
        scrapDB->close();
        return err;
    }
    UIDList& scrap = GetApplication().scrap();
    if (scrap.GetDataBase() != nullptr) {
        scrap.GetDataBase()->close();
    }
    scrap = copied;
    DeselectAll();
    return kSuccess;
}

bool ISelectionManager::CanPaste() const {
    const auto context = activeContext();
    return scrapHoldsItems() && context && context->document.GetDataBase() == doc_.GetDataBase() &&
           pasteLayer(*context) != kInvalidUID;
}

ErrorCode ISelectionManager::Paste() {
    const auto context = activeContext();
    // CanPaste has checked that the context's document shares this selection's database, so the
    // layer UID found below is valid in db.
    if (!CanPaste() || !context) {
        return kNotAllowed;
    }
    IDataBase* db = doc_.GetDataBase();
    const UIDList made =
        detail::copyItemsToDatabase(GetApplication().scrap(), db, pasteLayer(*context));
    if (made.empty()) {
        return kFailure;
    }
    // Reached only when something was pasted. The scrap is not cleared, so the same items can be
    // pasted again.
    db->SetModified(true);
    DeselectAll();
    return Select(made, 0, 0);
}

} // namespace host
