/*
 * Finds document layers by name and creates, deletes, locks, duplicates or activates them. Most
 * changes run as host commands: a command is created, its data object filled, then it is processed
 * and its result checked; locking writes to the layer directly. The free functions work on a
 * document pointer, and several MyDoc methods only pass their own document to them. Page items
 * hang on a spread layer rather than on the document layer itself, so duplicating goes from the
 * name to the document layer and from there to its layer on the first spread.
 */
#include "document/layers.h"

#include "document/MyDoc.h"
#include "foundation/alerts.h"
#include "foundation/hostConversions.h"
#include "foundation/log.h"
#include "host/Application.h"
#include "host/Command.h"
#include "host/HierarchicalObject.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentLayer.h"
#include "host/IHierarchy.h"
#include "host/ISpread.h"
#include "host/ISpreadLayer.h"
#include "host/Window.h"

namespace qv {

using host::IDataBase;
using host::IDocument;
using host::UID;
using host::UIDList;
using host::UIDRef;

namespace {

// Null unless the document has a database that is still valid, so callers need just one null check
// before using it.
IDataBase* liveDB(const IDocument* doc) {
    IDataBase* db = doc == nullptr ? nullptr : doc->GetDataBase();
    return db == nullptr || !db->IsValid() ? nullptr : db;
}

host::IDocumentLayer* docLayer(IDataBase* db, UID uid) {
    return db == nullptr || uid == host::kInvalidUID ? nullptr
                                                     : db->instantiate<host::IDocumentLayer>(uid);
}

} // namespace

// The first match in the document's layer order wins. A nil name finds nothing and creates
// nothing, even with create set.
UID docLayerByName(IDocument* doc, const Text& name, bool create) {
    IDataBase* db = liveDB(doc);
    if (db == nullptr || !name) {
        return host::kInvalidUID;
    }
    const host::PMString wanted = pmString(name);
    for (UID uid : doc->layers()) {
        const host::IDocumentLayer* layer = docLayer(db, uid);
        if (layer != nullptr && layer->GetName() == wanted) {
            return uid;
        }
    }
    // No endless recursion: createDocLayer calls back here with create false.
    return create ? createDocLayer(doc, name, true, true, false) : host::kInvalidUID;
}

// Replaces rather than reuses: an existing layer of this name is deleted before the new one is
// made. Callers that want to keep it go through docLayerByName with create set, which gets here
// only when no layer matches.
UID createDocLayer(IDocument* doc, const Text& name, bool a, bool b, bool c) {
    IDataBase* db = liveDB(doc);
    if (db == nullptr || !name) {
        return host::kInvalidUID;
    }
    removeLayer(doc, name);
    // Two layers of one name would make every lookup by name ambiguous.
    if (docLayerByName(doc, name, false) != host::kInvalidUID) {
        return host::kInvalidUID;
    }
    const std::unique_ptr<host::Command> cmd = host::createCommand(host::kCmd::kNewLayer);
    host::NewLayerCmdData* data = cmd == nullptr ? nullptr : cmd->newLayerData();
    if (data == nullptr) {
        return host::kInvalidUID;
    }
    data->Set(doc->GetRef(), pmString(name), a, c, 0, 0, 0, 1, 1);
    data->SetPrintable(b);
    data->SetNextValue(0);
    // The new layer's UID is read from the command's item list, which is filled by processing, so
    // success alone is not enough: an empty list would make the [0] below invalid.
    if (host::CmdUtils::ProcessCommand(cmd.get()) != host::kSuccess || cmd->GetItemList().empty()) {
        return host::kInvalidUID;
    }
    return cmd->GetItemList()[0];
}

// One command object serves all deletions, its item list replaced in each round. A failure ends
// the loop but does not bring back the layers already deleted. The logged index counts from 0, so
// a failure on the second of three layers reads 1/3.
void removeLayers(const UIDList& layers) {
    const std::unique_ptr<host::Command> cmd = host::createCommand(host::kCmd::kDeleteLayer);
    if (cmd == nullptr) {
        return;
    }
    for (size_t i = 0; i < layers.size(); ++i) {
        cmd->SetItemList(UIDList(layers.GetRef(i)));
        if (host::CmdUtils::ProcessCommand(cmd.get()) != host::kSuccess) {
            MyLog("\t####\tremoveLayers failed (%d/%d!", static_cast<int>(i), layers.Length());
            return;
        }
    }
}

void removeLayer(IDocument* doc, const Text& name) {
    const UID layer = docLayerByName(doc, name, false);
    if (layer != host::kInvalidUID) {
        removeLayers(UIDList(UIDRef(doc->GetDataBase(), layer)));
    }
}

void removeLayer(host::IDocumentLayer* layer) {
    if (layer != nullptr) {
        removeLayers(UIDList(layer->GetRef()));
    }
}

void setLayerLocked(IDocument* doc, UID layer) {
    if (host::IDocumentLayer* l = docLayer(liveDB(doc), layer)) {
        l->SetLocked(true);
    }
}

// The result is never null: a dead database, an unknown object or a missing hierarchy gives an
// empty list, which callers can use without a check.
std::unique_ptr<UIDList> getPageItems(const UIDRef& layer) {
    IDataBase* db = layer.GetDataBase();
    auto items = std::make_unique<UIDList>(db);
    const host::Object* object =
        db == nullptr || !db->IsValid() ? nullptr : db->instantiate(layer.GetUID());
    if (object != nullptr && object->hierarchy() != nullptr) {
        for (UID child : object->hierarchy()->children()) {
            items->Append(child);
        }
    }
    return items;
}

UID MyDoc::docLayerByName(const Text& name, bool create) const {
    // The qv:: prefix is needed here and in the methods below, as the member of the same name
    // hides the free function.
    return qv::docLayerByName(doc(), name, create);
}

// A missing layer gives a reference that still carries the document's database, with an invalid
// UID. Test the UID to detect a miss, whereas getSpreadLayer returns gNull.
UIDRef MyDoc::getLayer(const Text& name) const {
    return UIDRef(db(), qv::docLayerByName(doc(), name, false));
}

UID MyDoc::createDocLayer(const Text& name, bool a, bool b, bool c) const {
    return qv::createDocLayer(doc(), name, a, b, c);
}

void MyDoc::removeLayer(const Text& name) const {
    qv::removeLayer(doc(), name);
}

// Only the first spread is looked at; layers on later spreads are not reached. An unknown name, a
// document without spreads or a spread without this layer all give gNull.
UIDRef MyDoc::getSpreadLayer(const Text& name) const {
    IDocument* d = doc();
    if (d == nullptr) {
        return UIDRef::gNull;
    }
    const UID layer = qv::docLayerByName(d, name, false);
    if (layer == host::kInvalidUID) {
        MyLog("\tInvalid spreadLayer: %@", name);
        return UIDRef::gNull;
    }
    if (d->spreads().empty()) {
        return UIDRef::gNull;
    }
    const auto* spread = db()->instantiate<host::ISpread>(d->spreads().front());
    const UID spreadLayer =
        spread == nullptr ? host::kInvalidUID : spread->GetLayerUID(layer, false);
    return spreadLayer == host::kInvalidUID ? UIDRef::gNull : UIDRef(db(), spreadLayer);
}

// Both layers must already exist on the first spread, as the target is not created. Returns -1
// when either is missing, otherwise the command's own code or kFailure when no command could be
// made.
int MyDoc::duplicateLayer(const Text& source, const Text& target) const {
    MyLog("%@ --> %@", source, target);
    const UIDRef from = getSpreadLayer(source);
    if (from == UIDRef::gNull) {
        return -1;
    }
    const UIDRef to = getSpreadLayer(target);
    if (to == UIDRef::gNull) {
        return -1;
    }
    const std::unique_ptr<UIDList> items = getPageItems(from);
    const std::unique_ptr<host::Command> cmd = host::createCommand(host::kCmd::kDuplicatePageItems);
    host::CopyCmdData* data = cmd == nullptr ? nullptr : cmd->copyData();
    if (data == nullptr) {
        MyLog("\t####\terr: %d", static_cast<int>(host::kFailure));
        return host::kFailure;
    }
    data->Set(cmd.get(), *items, to, 0);
    const host::ErrorCode code = host::CmdUtils::ProcessCommand(cmd.get());
    if (code != host::kSuccess) {
        MyLog("\t####\terr: %d", static_cast<int>(code));
    }
    return code;
}

void MyDoc::activateLayer(const Text& name) const {
    const UID uid = qv::docLayerByName(doc(), name, false);
    host::IDocumentLayer* layer = docLayer(db(), uid);
    if (layer == nullptr) {
        return;
    }
    // A hidden layer is shown first by a command of its own. If that fails there is a beep, but
    // the layer is still made active below.
    if (!layer->IsVisible()) {
        const std::unique_ptr<host::Command> show = host::createCommand(host::kCmd::kSetLayerState);
        host::BoolCmdData* data = show == nullptr ? nullptr : show->boolData();
        if (data == nullptr) {
            beep();
        } else {
            show->SetItemList(UIDList(UIDRef(db(), uid)));
            data->Set(true);
            if (host::CmdUtils::ProcessCommand(show.get()) != host::kSuccess) {
                beep();
            }
        }
    }
    const std::unique_ptr<host::Command> cmd = host::createCommand(host::kCmd::kSetActiveLayer);
    host::ActiveLayerCmdData* data = cmd == nullptr ? nullptr : cmd->activeLayerData();
    if (data == nullptr) {
        beep();
        return;
    }
    const auto& windows = host::GetApplication().windows();
    // With no window open the view is null, and the command still runs for the document alone.
    host::LayoutView* view = windows.empty() ? nullptr : &windows.front()->view();
    cmd->SetItemList(UIDList(UIDRef(db(), uid)));
    data->Set(ref(), view);
    if (host::CmdUtils::ProcessCommand(cmd.get()) != host::kSuccess) {
        beep();
    }
}

} // namespace qv
