/*
 * Saves and closes documents, leaving the outcome in the global error code because the methods
 * return nothing. The CanSave queries combine the document's state with the fault switches. Save
 * and SaveAs also bring the database's file and modified flag up to date after a successful write,
 * while SaveACopy leaves the open document alone.
 */
#include "host/DocFileHandler.h"

#include "faults.h"
#include "host/Application.h"
#include "host/IDocument.h"
#include "host/documentFile.h"

#include <filesystem>
#include <system_error>

namespace host {

namespace {

// Gives null for a missing or invalid database and for one without a document, so callers need a
// single null test.
IDataBase* openDocument(const UIDRef& doc) {
    IDataBase* db = doc.GetDataBase();
    return db != nullptr && db->IsValid() && db->document() != nullptr ? db : nullptr;
}

IDFile absolute(const IDFile& file) {
    std::error_code ec;
    // SaveAs calls this after the write, when the file exists, so links and relative parts can be
    // resolved. If that fails the path is kept as given.
    const auto path = std::filesystem::weakly_canonical(file.path(), ec);
    return ec ? file : IDFile(path.string());
}

} // namespace

bool DocFileHandler::CanSave(const UIDRef& doc) const {
    const IDataBase* db = openDocument(doc);
    return db != nullptr && !db->GetSysFile().empty() && !testing::faults().refuseSave;
}

bool DocFileHandler::CanSaveAs(const UIDRef& doc) const {
    return openDocument(doc) != nullptr && !testing::faults().refuseSaveAs;
}

bool DocFileHandler::CanSaveACopy(const UIDRef& doc) const {
    return openDocument(doc) != nullptr && !testing::faults().refuseSaveCopy;
}

void DocFileHandler::Save(const UIDRef& doc, K2::UIFlags) {
    IDataBase* db = openDocument(doc);
    if (db == nullptr || db->GetSysFile().empty()) {
        SetGlobalErrorCode(kInvalidItem);
        return;
    }
    const ErrorCode err = writeDocumentFile(*db, db->GetSysFile().path());
    // A failed write leaves the modified flag alone, so unsaved changes still count as unsaved.
    if (err == kSuccess) {
        db->SetModified(false);
    }
    SetGlobalErrorCode(err);
}

void DocFileHandler::SaveAs(const UIDRef& doc, const IDFile* file, K2::UIFlags, int32_t, int32_t) {
    IDataBase* db = openDocument(doc);
    if (db == nullptr || file == nullptr || file->empty()) {
        SetGlobalErrorCode(kInvalidItem);
        return;
    }
    // The saved file carries the new name, so the name changes before the write.
    IDocument* document = db->document();
    const PMString oldName = document->GetName();
    document->SetName(PMString::fromUtf8(std::filesystem::path(file->path()).filename().string()));
    const ErrorCode err = writeDocumentFile(*db, file->path());
    if (err == kSuccess) {
        db->SetSysFile(absolute(*file));
        // The document now lives in the new file, so the original file it remembered is cleared.
        db->SetOriginalSysFile(IDFile());
        db->SetModified(false);
    } else {
        // Nothing was put in place, so the open document goes back to its former name.
        document->SetName(oldName);
    }
    SetGlobalErrorCode(err);
}

void DocFileHandler::SaveACopy(const UIDRef& doc, const IDFile* file, K2::UIFlags, int32_t,
                               int32_t) {
    const IDataBase* db = openDocument(doc);
    if (db == nullptr || file == nullptr || file->empty()) {
        SetGlobalErrorCode(kInvalidItem);
        return;
    }
    // The copy carries the document's present name, not the name of the file it is written to.
    SetGlobalErrorCode(writeDocumentFile(*db, file->path()));
}

void DocFileHandler::Close(const UIDRef& doc, K2::UIFlags uiFlags, int32_t, int32_t) {
    SetGlobalErrorCode(GetApplication().documentCommands().Close(doc, uiFlags));
}

} // namespace host
