#pragma once

#include "host/ActionManager.h"
#include "host/DocFileHandler.h"
#include "host/DocumentCommands.h"
#include "host/IEventDispatcher.h"
#include "host/IShortcutManager.h"
#include "host/PDFExportSettings.h"
#include "host/PlugInList.h"
#include "host/PrintStyleList.h"
#include "host/ServiceRegistry.h"
#include "host/UIDList.h"
#include "host/UndoHistory.h"
#include "host/Window.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace host {

class IDocument;
class PlugInManager;

// The workspace preferences the system reads.
struct WorkspacePrefs {
    int32_t pdfPlacePage = 1; // 1-based page placed from multi-page PDF files
    int32_t pdfPlaceMode = 0;
    int32_t pdfPlaceCrop = 0;
    bool viewPDFAfterExport = false;
    std::vector<std::u16string> printStyles = {u"kPrSt_DefaultName"};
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
    // The workspace's print styles, one object each for the names in the workspace preferences
    // (an object keeps its UID while the names stay as they are); null when a fault switch
    // withholds them.
    const PrintStyleList* printStyleList();
    // The application's languages: an ILanguageList in the application database.
    UIDRef appLanguageList() const { return languageList_; }
    UndoHistory& history() { return history_; }

    // The application services that plug-ins and the execution context reach.
    PlugInList& plugInList() { return plugIns_; }
    ServiceRegistry& serviceRegistry() { return services_; }
    ActionManager& actionManager() { return actions_; }
    // Key events and the shortcuts; null when a fault switch withholds the dispatcher.
    IEventDispatcher* eventDispatcher();
    IShortcutManager* shortcutManager() { return &shortcuts_; }
    // The loader whose plug-ins add their components onto host bosses (the selection's); null
    // until the application or a test sets it. Not owned; the loader clears it when it goes.
    PlugInManager* plugInManager() const { return plugInManager_; }
    void setPlugInManager(PlugInManager* manager) { plugInManager_ = manager; }

    // PDF export: current preferences, page range and the preset list as read from a file.
    PDFExportSettings& pdfExportSettings() { return pdfExport_; }
    // The page-range preference; null when a fault switch withholds it.
    PDFExportSettings* pageRangePrefs();
    // Replaces the presets by a file's; on error the list stays as it was.
    ErrorCode loadPDFPresets(const std::filesystem::path& file, std::string& error);
    // The presets as objects (PDFExportStyle) of the application database, in list order;
    // null when a fault switch withholds the list.
    const std::vector<UIDRef>* pdfPresetList() const;
    IDataBase* appDataBase() const { return appDB_; }
    // Exports run on the calling thread instead of the export thread (for debugging).
    bool synchronousExport() const { return synchronousExport_; }
    void setSynchronousExport(bool on) { synchronousExport_ = on; }

    // The items the last import-with-place-gun loaded.
    UIDList& placeGun() { return placeGun_; }
    // The clipboard of the scrap suite: the items of the last cut, in a database of their own
    // (no document of the list); empty before the first cut.
    UIDList& scrap() { return scrap_; }

    // Used by the document commands.
    void addDocument(IDataBase* db);
    void removeDocument(IDataBase* db);
    int32_t nextUntitledNumber() { return ++untitled_; }

    // Closes everything and restores the start state (between tests).
    void reset();

private:
    void rebuildPresetObjects();
    void rebuildLanguages();
    void registerHostServices();

    std::vector<IDataBase*> documents_; // registered databases; not owned
    std::vector<std::unique_ptr<Window>> windows_;
    DocumentCommands documentCommands_;
    DocFileHandler docFileHandler_;
    std::map<const IDataBase*, int32_t> invalidations_;
    WorkspacePrefs workspacePrefs_;
    UIDRef languageList_;
    UndoHistory history_;
    int32_t untitled_ = 0;
    PlugInList plugIns_;
    ServiceRegistry services_;
    ActionManager actions_;
    IEventDispatcher events_;
    IShortcutManager shortcuts_;
    PDFExportSettings pdfExport_;
    IDataBase* appDB_ = nullptr; // registered; lives for the process
    std::vector<UIDRef> presetRefs_;
    PrintStyleList printStyles_;
    bool synchronousExport_ = false;
    PlugInManager* plugInManager_ = nullptr;
    UIDList placeGun_;
    UIDList scrap_;
};

Application& GetApplication();

} // namespace host
