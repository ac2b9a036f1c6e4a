/*
 * Content enters the document through host commands or a snippet stream, and leaves it as a
 * snippet written to a stream. The picture overloads form a chain: a layer reference is resolved
 * to a layer, a rectangle becomes two points, a path becomes a URI, and the last overload runs the
 * one command that imports and places. Host objects are checked before a command is filled in, and
 * a missing one ends the call with an empty result or an error code. PDF placing also depends on
 * shared state, the workspace preferences, which must be set before the command runs.
 */
#include "document/placing.h"

#include "document/MyFrame.h"
#include "document/pageItems.h"
#include "foundation/alerts.h"
#include "foundation/hostConversions.h"
#include "foundation/log.h"
#include "foundation/pathUtils.h"
#include "foundation/strings.h"
#include "host/Application.h"
#include "host/Command.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IPMStream.h"
#include "host/ISnippetImportTarget.h"
#include "host/ISpreadLayer.h"
#include "host/placeUtils.h"
#include "host/snippetFiles.h"
#include "host/textWrapUtils.h"

#include <memory>
#include <string>

namespace qv {

using host::ErrorCode;
using host::IDataBase;
using host::UID;
using host::UIDList;
using host::UIDRef;

namespace {

// Stream modes and file codes as the SDK hands them; this host keeps them.
constexpr int32_t kWriteStreamMode = 10;
constexpr int32_t kReadStreamMode = 1;

// A non-null pointer is not enough here: the database must also report itself valid before
// anything is instantiated from it or imported into it.
bool liveDB(const IDataBase* db) {
    return db != nullptr && db->IsValid();
}

// The command's first result after processing it with import data (db, uri, 0, gun, 0, 0, 0).
UIDRef runImport(host::ClassID classID, IDataBase* db, const Text& path, int32_t gun) {
    if (!liveDB(db)) {
        return UIDRef::gNull;
    }
    const host::IDFile file = IDFileWithPath(path);
    const std::unique_ptr<host::Command> cmd = host::createCommand(classID);
    host::ImportCmdData* data = cmd == nullptr ? nullptr : cmd->importData();
    // Both the command's import data and the converted file are needed; without either one nothing
    // has been processed yet, so the document is unchanged.
    if (data == nullptr || file.empty()) {
        return UIDRef::gNull;
    }
    data->Set(db, host::URIFromIDFile(file), 0, gun, 0, 0, 0);
    // Success with an empty item list counts as failure too, because GetRef(0) below needs at
    // least one result.
    if (host::CmdUtils::ProcessCommand(cmd.get()) != host::kSuccess || cmd->GetItemList().empty()) {
        return UIDRef::gNull;
    }
    return cmd->GetItemList().GetRef(0);
}

const char* bossName(host::ClassID classID) {
    switch (classID) {
    case host::kClass::kMultiColumnItem:
        return "kMultiColumnItemBoss";
    case host::kClass::kImageItem:
        return "kImageItem";
    case host::kClass::kPlacedPDFItem:
        return "kPlacedPDFItemBoss";
    case host::kClass::kSplineItem:
        return "kSplineItemBoss";
    case host::kClass::kEPSItem:
        return "kEPSItem";
    default:
        return nullptr;
    }
}

} // namespace

// Shares runImport with the place gun variant, passing 0 where that one passes 1. A failed import
// arrives as gNull, so its UID is what the caller gets.
UID importFile(IDataBase* db, const Text& path) {
    return runImport(host::kCmd::kImport, db, path, 0).GetUID();
}

UIDRef importFileWithPlaceGun(IDataBase* db, const Text& path) {
    return runImport(host::kCmd::kImportWithPlaceGun, db, path, 1);
}

// Every other placePicture overload ends here. This one does not touch the PDF preferences, so a
// caller that hands over a PDF by URI gets the page and mode the workspace already holds.
UIDRef placePicture(host::ISpreadLayer* layer, const host::URI& uri,
                    host::K2Vector<host::PMPoint>& points, bool fit) {
    IDataBase* db = layer == nullptr ? nullptr : layer->GetDataBase();
    if (!liveDB(db)) {
        return UIDRef::gNull;
    }
    const std::unique_ptr<host::Command> cmd = host::createCommand(host::kCmd::kImportAndPlace);
    host::PlaceCmdData* place = cmd == nullptr ? nullptr : cmd->placeData();
    host::ImportCmdData* import = cmd == nullptr ? nullptr : cmd->importData();
    // One command carries two data sets, where to place and what to import, and both must be
    // present before either is filled.
    if (place == nullptr || import == nullptr) {
        return UIDRef::gNull;
    }
    // The layer's own reference is the parent of the new frame, and the import goes to that same
    // layer's database, so the placed item and its parent share one database.
    place->Set(layer->GetRef(), points, 0, 1);
    import->Set(db, uri.GetURI(), 0, 0, 0, 0, 0);
    const ErrorCode err = host::CmdUtils::ProcessCommand(cmd.get());
    if (err != host::kSuccess) {
        MyLog("\t####\terr = %d", err);
        return UIDRef::gNull;
    }
    if (cmd->GetItemList().empty()) {
        return UIDRef::gNull;
    }
    const UIDRef placed = cmd->GetItemList().GetRef(0);
    // Fitting needs an existing frame, so it can only follow the command. Its outcome does not
    // change the returned reference.
    if (fit) {
        MyFrame(placed).fitFrameToContent();
    }
    return placed;
}

// Both values stay in the workspace after the placement, so a later PDF import sees them unless
// something sets them again.
void setPDFPlaceMode(int mode) {
    if (host::WorkspacePrefs* prefs = host::GetApplication().workspacePrefs()) {
        prefs->pdfPlacePage = 1;
        prefs->pdfPlaceMode = mode;
    }
}

UIDRef placePicture(host::ISpreadLayer* layer, const Text& path,
                    host::K2Vector<host::PMPoint>& points, bool fit) {
    // The null test must come first, since pathIsFile takes the dereferenced path. A path that
    // fails here leaves the PDF preferences untouched.
    if (!path || !pathIsFile(*path)) {
        return UIDRef::gNull;
    }
    // The place command has no argument for page or mode, so they have to be in the preferences
    // before it is processed.
    if (pathEndsWith(*path, "pdf")) {
        setPDFPlaceMode(3);
    }
    const host::IDFile file = IDFileWithPath(path);
    if (file.empty()) {
        return UIDRef::gNull;
    }
    return placePicture(layer, host::URI(host::URIFromIDFile(file)), points, fit);
}

// The top-left and bottom-right corners go in that order: left 10, top 20, right 110, bottom 70
// gives the points (10, 20) and (110, 70).
UIDRef placePicture(host::ISpreadLayer* layer, const Text& path, host::PMRect& rect, bool fit) {
    host::K2Vector<host::PMPoint> points = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    return placePicture(layer, path, points, fit);
}

// The reference may be stale: its database is checked before it is used, and a UID that yields no
// spread layer ends the call before the path is looked at.
UIDRef placePicture(UIDRef& layer, const Text& path, host::PMRect& rect, bool fit) {
    IDataBase* db = layer.GetDataBase();
    auto* spreadLayer = liveDB(db) ? db->instantiate<host::ISpreadLayer>(layer.GetUID()) : nullptr;
    if (spreadLayer == nullptr) {
        return UIDRef::gNull;
    }
    return placePicture(spreadLayer, path, rect, fit);
}

// The host's own result is dropped, so a caller cannot learn from the return value whether the gun
// was loaded.
int loadPlaceGun(UIDList& items) {
    MyLog("loadPlaceGun: %d", items.Length());
    static_cast<void>(host::loadPlaceGun(items, 1));
    return 0;
}

// Wraps the single item in a one-element list; the UID must belong to db, as nothing here checks
// it.
int loadPlaceGun(IDataBase* db, UID item) {
    UIDList items(UIDRef(db, item));
    return loadPlaceGun(items);
}

void deletePageItems(UIDList& items) {
    const std::unique_ptr<host::Command> cmd = host::createCommand(host::kCmd::kDeletePageItems);
    if (cmd == nullptr) {
        return;
    }
    cmd->SetItemList(items);
    if (host::CmdUtils::ProcessCommand(cmd.get()) != host::kSuccess) {
        beep();
    }
}

// The mode is set first and the offsets follow as a second host call. With null margins only the
// mode changes and the existing offsets are not addressed.
ErrorCode setTextWrap(UIDRef& item, host::IStandOff::mode mode, host::PMRect* margins) {
    const UIDList items(item);
    ErrorCode err = host::setTextWrapMode(items, mode, 0);
    if (margins != nullptr) {
        err = host::setTextWrapOffsets(items, margins->top, margins->left, margins->bottom,
                                       margins->right);
    }
    return err;
}

ErrorCode saveSnippetForFrames(host::IDocument* doc, UIDList& items, const Text& path) {
    IDataBase* db = doc == nullptr ? nullptr : doc->GetDataBase();
    // Nothing to write, or another document's items: no file at all.
    if (!liveDB(db) || items.empty() || items.GetDataBase() != db || !path) {
        return host::kInvalidItem;
    }
    // The caller's extension is replaced, so "a/page.indd" is written as "a/page.idms"; the path
    // argument itself is not changed.
    const std::string snippetPath = stringByReplacingPathExtension(*path, "idms");
    const std::unique_ptr<host::IPMStream> stream =
        host::IPMStream::createWrite(IDFileWithPath(snippetPath), kWriteStreamMode, "IdMs", "InDn");
    if (stream == nullptr) {
        return host::kFailure;
    }
    const ErrorCode err = host::exportPageItemsToStream(stream.get(), items);
    // A failed export leaves no file: only a closed stream puts one in place.
    if (err != host::kSuccess) {
        return err;
    }
    // Closing is part of the save: its error becomes the result, so a successful export alone does
    // not mean the file is in place.
    return stream->Close();
}

ErrorCode importSnippet(UIDRef& target, const Text& path) {
    MyLog("importSnippet: %@", path);
    IDataBase* db = target.GetDataBase();
    const host::IDocument* doc = liveDB(db) ? db->document() : nullptr;
    if (doc == nullptr) {
        return host::kInvalidItem;
    }
    // The file is opened before the preparing command runs, so a path that cannot be opened
    // returns without having touched the document.
    const std::unique_ptr<host::IPMStream> stream =
        host::IPMStream::createRead(IDFileWithPath(path), kReadStreamMode, "????", "????");
    if (stream == nullptr) {
        return host::kFileNotFound;
    }
    // Preparation is optional: without the command or its data, or when processing fails, the
    // import is still attempted and its result alone decides.
    if (const std::unique_ptr<host::Command> prep =
            host::createCommand(host::kCmd::kPrepareSnippet)) {
        if (host::SnippetPrepCmdData* data = prep->snippetPrepData()) {
            data->Set(doc->GetRef(), 1);
            static_cast<void>(host::CmdUtils::ProcessCommand(prep.get()));
        }
    }
    const std::unique_ptr<host::ISnippetImportTarget> into =
        host::ISnippetImportTarget::query(target);
    if (into == nullptr) {
        return host::kInvalidItem;
    }
    const ErrorCode err = host::importStreamIntoTarget(stream.get(), *into, 0, 2, 0);
    // Closing follows the import whether it succeeded or not. The close result is ignored because
    // the import's error is the one the caller needs.
    static_cast<void>(stream->Close());
    if (err != host::kSuccess) {
        MyLog("\t####\terr: %d", err);
    }
    return err;
}

// The class is read from the instantiated object, so a UID with no object behind it gives 0 and
// logs nothing.
host::ClassID getBoss(UIDRef& item, bool log) {
    IDataBase* db = item.GetDataBase();
    const host::Object* object = liveDB(db) ? db->instantiate(item.GetUID()) : nullptr;
    if (object == nullptr) {
        return 0;
    }
    const host::ClassID classID = object->GetClass();
    if (log) {
        std::string name;
        if (const char* known = bossName(classID)) {
            name = known;
        } else {
            // A class without a known name is logged in hexadecimal, padded to at least four
            // digits: 0x1a becomes "001a".
            name = stringWithFormat("%04x", classID);
        }
        // The tests run in order and the first match wins, so a group is reported as such before
        // the other two are tried. An item matching none gets an empty kind.
        const char* kind = isGroupFrame(item)     ? "Group"
                           : isGraphicFrame(item) ? "Graphic"
                           : isTextFrame(item)    ? "Text"
                                                  : "";
        MyLog("%s/%s", name, kind);
    }
    return classID;
}

} // namespace qv
