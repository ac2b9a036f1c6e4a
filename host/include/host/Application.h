#pragma once

#include "host/DocFileHandler.h"
#include "host/DocumentCommands.h"
#include "host/UndoHistory.h"
#include "host/Window.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace host {

class IDocument;

// The workspace preferences the system reads.
struct WorkspacePrefs {
    int32_t pdfPlacePage = 1; // 1-based page placed from multi-page PDF files
    int32_t pdfPlaceMode = 0;
    int32_t pdfPlaceCrop = 0;
    bool viewPDFAfterExport = false;
    std::vector<std::u16string> printStyles = {u"kPrSt_DefaultName"};
};

struct AppPrefs {
    std::vector<std::u16string> languages = {u"Neutral"};
};

// The application: its documents, windows, preferences and undo history. One per process,
// used on the main thread.
class Application {
public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Document list in opening order.
    const std::vector<IDataBase*>& documents() const { return documents_; }
    // The document of the front window; null without a window.
    IDocument* frontDocument() const;
    UIDRef frontDocRef() const;
    // Open documents by file; null when none has this path.
    IDataBase* documentForFile(const IDFile& file) const;

    // Windows front to back.
    const std::vector<std::unique_ptr<Window>>& windows() const { return windows_; }
    // A new window on an open document, made front.
    Window* openWindow(const UIDRef& doc);
    void closeWindows(const UIDRef& doc);
    void bringToFront(Window* window);
    std::vector<Window*> windowsOf(const UIDRef& doc) const;

    DocumentCommands& documentCommands() { return documentCommands_; }
    // Null when the reference is no open document.
    DocFileHandler* docFileHandler(const UIDRef& doc);

    // Asks every view of the document to redraw; counted for tests.
    void invalidateViews(const UIDRef& doc);
    int32_t invalidationCount(const IDataBase* db) const;

    // Null when a fault switch withholds them.
    WorkspacePrefs* workspacePrefs();
    AppPrefs& appPrefs() { return appPrefs_; }
    UndoHistory& history() { return history_; }

    // Used by the document commands.
    void addDocument(IDataBase* db);
    void removeDocument(IDataBase* db);
    int32_t nextUntitledNumber() { return ++untitled_; }

    // Closes everything and restores the start state (between tests).
    void reset();

private:
    std::vector<IDataBase*> documents_; // registered databases; not owned
    std::vector<std::unique_ptr<Window>> windows_;
    DocumentCommands documentCommands_;
    DocFileHandler docFileHandler_;
    std::map<const IDataBase*, int32_t> invalidations_;
    WorkspacePrefs workspacePrefs_;
    AppPrefs appPrefs_;
    UndoHistory history_;
    int32_t untitled_ = 0;
};

Application& GetApplication();

} // namespace host
