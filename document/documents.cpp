/*
 * Wraps the host's document services for saving, opening, closing, activating and redrawing, with
 * overloads that turn a pointer, database or reference into the form the worker needs. Saves share
 * one sequence: find the handler, clear the global error code, ask whether the operation is
 * allowed, run it, then read the code back. Clearing has to come first, because the global code is
 * what the save returns and a leftover value would pass for its outcome.
 */
#include "document/documents.h"

#include "document/detail/documentRefs.h"

#include "foundation/hostConversions.h"
#include "foundation/pathUtils.h"
#include "host/Application.h"
#include "host/CmdUtils.h"
#include "host/Command.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/LayoutView.h"
#include "host/Window.h"

namespace qv {

using host::IDataBase;
using host::IDocument;
using host::UIDRef;

namespace {

// Every save hands the host this user-interface value.
constexpr host::K2::UIFlags kSaveUIFlags = host::K2::kFullUI;

IDocument* documentOrFront(IDocument* doc) {
    return doc != nullptr ? doc : frontDoc();
}

// A null document becomes the null reference, so the pointer overloads can forward it without a
// check of their own.
UIDRef refOf(IDocument* doc) {
    return doc == nullptr ? UIDRef::gNull : doc->GetRef();
}

// The code a save left; a refusal without error leaves the cleared 0.
int16_t globalCode() {
    return static_cast<int16_t>(host::GetGlobalErrorCode());
}

int16_t saveCopy(host::DocFileHandler& handler, const UIDRef& doc, const Text& path) {
    const host::IDFile file = IDFileWithPath(path);
    handler.SaveACopy(doc, &file, kSaveUIFlags, 0, 0);
    return globalCode();
}

} // namespace

IDocument* frontDoc() {
    return host::GetApplication().frontDocument();
}

UIDRef frontDocRef() {
    return refOf(frontDoc());
}

Text pathForDoc(IDataBase* db) {
    if (db == nullptr || !db->IsValid()) {
        return std::nullopt;
    }
    // The current file wins when both are set; the original is asked for only when the current one
    // is empty.
    if (!db->GetSysFile().empty()) {
        return pathWithIDFile(db->GetSysFile());
    }
    if (!db->GetOriginalSysFile().empty()) {
        return pathWithIDFile(db->GetOriginalSysFile());
    }
    return std::nullopt;
}

Text pathForDoc(IDocument* doc) {
    return doc == nullptr ? std::nullopt : pathForDoc(doc->GetDataBase());
}

Text pathForDoc(const UIDRef& ref) {
    return pathForDoc(ref.GetDataBase());
}

int spreadCntForDoc(IDocument* doc) {
    return doc == nullptr ? 0 : static_cast<int>(doc->spreads().size());
}

int spreadCntForDoc(const UIDRef& doc) {
    return spreadCntForDoc(detail::documentOf(doc));
}

int pageCntForDoc(IDocument* doc) {
    doc = documentOrFront(doc);
    return doc == nullptr ? 0 : static_cast<int>(doc->pages().size());
}

int pageCntForDoc(const UIDRef& doc) {
    // A reference that is not an open root document arrives as null, so the result is the front
    // document's page count, whereas spreadCntForDoc gives 0 for the same reference.
    return pageCntForDoc(detail::documentOf(doc));
}

int16_t saveDoc(const UIDRef& doc) {
    host::DocFileHandler* handler = host::GetApplication().docFileHandler(doc);
    if (handler == nullptr) {
        return -1;
    }
    host::ClearGlobalErrorCode();
    if (handler->CanSave(doc)) {
        handler->Save(doc, kSaveUIFlags);
    }
    return globalCode();
}

int16_t saveDoc(IDocument* doc) {
    return saveDoc(refOf(doc));
}

int16_t saveDocAs(const UIDRef& doc, const Text& path) {
    host::DocFileHandler* handler = host::GetApplication().docFileHandler(doc);
    if (handler == nullptr) {
        return -1;
    }
    host::ClearGlobalErrorCode();
    if (handler->CanSaveAs(doc)) {
        const host::IDFile file = IDFileWithPath(path);
        handler->SaveAs(doc, &file, kSaveUIFlags, 0, 0);
    }
    return globalCode();
}

int16_t saveDocAs(IDocument* doc, const Text& path) {
    return saveDocAs(refOf(doc), path);
}

int16_t saveCopyAs(IDocument* doc, const Text& path) {
    const UIDRef ref = refOf(doc);
    host::DocFileHandler* handler = host::GetApplication().docFileHandler(ref);
    if (handler == nullptr) {
        return -1;
    }
    host::ClearGlobalErrorCode();
    // Permission is asked before anything is deleted, so a refused copy leaves the existing file
    // in place.
    if (!handler->CanSaveACopy(ref)) {
        return globalCode();
    }
    // A folder at the path is never removed, and no copy replaces it.
    if (!detail::removeFileOnly(path)) {
        // removeFileOnly tells only true or false, so a write error is placed in the global code
        // to make this failure visible in the same way as the host's own.
        host::SetGlobalErrorCode(host::kFileWriteErr);
        return globalCode();
    }
    return saveCopy(*handler, ref, path);
}

int16_t saveCopyAs(const UIDRef& doc, const Text& path) {
    IDocument* d = detail::documentOf(doc);
    return d == nullptr ? -1 : saveCopyAs(d, path);
}

UIDRef openDoc2(const Text& path, bool flag) {
    UIDRef out;
    const host::ErrorCode err = host::GetApplication().documentCommands().Open(
        out, IDFileWithPath(path), host::K2::kSuppressUI, 0, 0, flag, 1);
    // The reference is handed out only on success; whatever Open left in it after an error is
    // dropped.
    return err == host::kSuccess ? out : UIDRef::gNull;
}

UIDRef openDoc1(const Text& path) {
    const auto cmd = host::createCommand(host::kCmd::kOpenFile);
    if (cmd == nullptr || cmd->openFileData() == nullptr) {
        return UIDRef::gNull;
    }
    cmd->openFileData()->Set(IDFileWithPath(path), host::K2::kSuppressUI, 0, 0, 0);
    // The item list is read only after the command succeeded, and an empty list counts as a
    // failure, since GetRef(0) needs a first entry.
    if (host::CmdUtils::ProcessCommand(cmd.get()) != host::kSuccess || cmd->GetItemList().empty()) {
        return UIDRef::gNull;
    }
    return cmd->GetItemList().GetRef(0);
}

int openWindowForDoc(const UIDRef& doc) {
    const auto cmd = host::createCommand(host::kCmd::kOpenLayoutWindow);
    if (cmd != nullptr) {
        cmd->SetItemList(host::UIDList(doc));
        host::CmdUtils::ProcessCommand(cmd.get());
    }
    return 0;
}

void closeDoc(const UIDRef& doc) {
    if (host::DocFileHandler* handler = host::GetApplication().docFileHandler(doc)) {
        handler->Close(doc, host::K2::kSuppressUI, 0, 1);
    }
}

void closeDoc(IDocument* doc) {
    closeDoc(refOf(doc));
}

void closeDocWindows(const UIDRef& doc) {
    // Only the database is tested here, so a reference to something other than the root document
    // also passes as long as its database is open.
    if (detail::documentOf(doc.GetDataBase()) != nullptr) {
        host::GetApplication().closeWindows(doc);
    }
}

void closeDoc2(const UIDRef& doc, bool deleteFile) {
    // The path is read before closing, because pathForDoc returns nil once the database is no
    // longer valid.
    const Text path = pathForDoc(doc.GetDataBase());
    closeDocWindows(doc);
    host::GetApplication().documentCommands().Close(doc, host::K2::kSuppressUI);
    if (deleteFile && path) {
        detail::removeFileOnly(path);
    }
}

void closeDoc2(IDocument* doc) {
    closeDoc2(refOf(doc), false);
}

bool makeDocActive(IDocument* doc) {
    if (doc == nullptr) {
        return false;
    }
    const auto windows = host::GetApplication().windowsOf(doc->GetRef());
    // A document without a window cannot be brought forward and gives false; with several windows
    // only the first in the host's list is raised.
    if (windows.empty()) {
        return false;
    }
    windows.front()->view().BringToFront();
    return true;
}

bool makeDocActive(IDataBase* db) {
    return makeDocActive(detail::documentOf(db));
}

bool makeDocActive(const UIDRef& doc) {
    return makeDocActive(detail::documentOf(doc));
}

void redrawDoc(IDocument* doc) {
    doc = documentOrFront(doc);
    if (doc != nullptr) {
        host::GetApplication().invalidateViews(doc->GetRef());
    }
}

void redrawDoc(IDataBase* db) {
    // A closed database turns into null here, and the pointer overload then redraws the front
    // document.
    redrawDoc(detail::documentOf(db));
}

void redrawDoc(const UIDRef& doc) {
    redrawDoc(detail::documentOf(doc));
}

} // namespace qv
