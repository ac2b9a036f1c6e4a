/*
 * Creates, opens and closes documents and keeps the application's list of them in step. Open looks
 * for the file among the open documents first and reads it only when it is not there. A document
 * just read gets its file, links and name before it is adopted and listed, and its window comes
 * last. Close runs the other way: windows, list entry, database.
 */
#include "host/DocumentCommands.h"

#include "host/Application.h"
#include "host/IDocument.h"
#include "host/ILink.h"
#include "host/documentFile.h"
#include "model/model.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace host {

namespace {

// The name a document takes from its file: the last path component.
PMString nameForFile(const IDFile& file) {
    return PMString::fromUtf8(std::filesystem::path(file.path()).filename().string());
}

} // namespace

ErrorCode DocumentCommands::New(UIDRef& out, int32_t, int32_t, int32_t) {
    Application& app = GetApplication();
    IDataBase* db = IDataBase::create();
    const std::string name = "Untitled-" + std::to_string(app.nextUntitledNumber());
    IDocument* doc = detail::buildNewDocument(db, PMString::fromUtf8(name));
    // Cleared after building, so that a new document starts out unmodified.
    db->SetModified(false);
    app.addDocument(db);
    out = doc->GetRef();
    return kSuccess;
}

ErrorCode DocumentCommands::Open(UIDRef& out, const IDFile& file, K2::UIFlags, int32_t, int32_t,
                                 bool withWindow, int32_t) {
    Application& app = GetApplication();
    // A failed open leaves the caller with a null reference.
    out = UIDRef::gNull;
    std::error_code ec;
    const auto canonical = std::filesystem::weakly_canonical(file.path(), ec);
    // The canonical path lets two spellings of one path find the same open document; if it cannot
    // be formed, the path serves as given.
    const IDFile key = ec ? file : IDFile(canonical.string());
    IDataBase* db = app.documentForFile(key);
    if (db == nullptr) {
        std::unique_ptr<IDataBase> read;
        const ErrorCode err = readDocumentFile(file.path(), DocumentFileLimits{}, read);
        if (err != kSuccess) {
            return err;
        }
        read->SetSysFile(key);
        // Links saved relative to the document (a template folder copied elsewhere) name files
        // beside it.
        const std::filesystem::path folder = std::filesystem::path(key.path()).parent_path();
        for (UID uid : read->document()->links()) {
            auto* link = read->instantiate<ILink>(uid);
            const std::filesystem::path path = link == nullptr ? "" : link->GetResourcePath();
            if (!path.empty() && path.is_relative()) {
                // With the document in /jobs/a, a link to img/../pic.png becomes /jobs/a/pic.png.
                link->SetResourcePath((folder / path).lexically_normal().string());
            }
        }
        // Comes after the link loop, so that rewriting paths does not count as an edit.
        read->SetModified(false);
        read->document()->SetName(nameForFile(key));
        db = IDataBase::adopt(std::move(read));
        app.addDocument(db);
    }
    out = UIDRef(db, db->GetRootUID());
    if (withWindow) {
        const auto windows = app.windowsOf(out);
        if (windows.empty()) {
            app.openWindow(out);
        } else {
            app.bringToFront(windows.front());
        }
    }
    return kSuccess;
}

ErrorCode DocumentCommands::Close(const UIDRef& doc, K2::UIFlags) {
    Application& app = GetApplication();
    IDataBase* db = doc.GetDataBase();
    const auto& docs = app.documents();
    // Only the pointer is compared here, so a database no longer in the list is refused without
    // being used.
    if (db == nullptr || std::find(docs.begin(), docs.end(), db) == docs.end()) {
        return kInvalidItem;
    }
    app.closeWindows(doc);
    app.removeDocument(db);
    db->close();
    return kSuccess;
}

} // namespace host
