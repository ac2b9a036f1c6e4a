/*
 * Keeps the state of the running host: open documents, windows, services, preferences and the
 * objects of the application's own database. Languages, PDF presets and print styles are plain
 * data elsewhere and are mirrored as objects in that database, each with its own rebuild step that
 * removes the old objects first. Documents must be added before a window or file handler can be
 * had for them. Several getters return null when a test fault is switched on, so callers have to
 * handle that. A reset puts nearly everything back to the start but keeps loaded presets.
 */
#include "host/Application.h"

#include "export/pdfExportProvider.h"
#include "faults.h"
#include "host/ExecutionContext.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IEventUtils.h"
#include "host/IImportProvider.h"
#include "host/ILanguage.h"
#include "host/ILanguageList.h"
#include "host/PDFExportStyle.h"
#include "host/PrintStyle.h"
#include "model/libraryService.h"
#include "place/importProvider.h"

#include <algorithm>

namespace host {

Application::Application() : appDB_(IDataBase::create()) {
    registerHostServices();
    rebuildLanguages();
}

void Application::rebuildLanguages() {
    // Finds nothing on the first run. Later, the languages go before the list, because the loop
    // reads their UIDs from the list object itself.
    if (auto* old = appDB_->instantiate<ILanguageList>(languageList_.GetUID())) {
        for (UID uid : old->languages()) {
            appDB_->remove(uid);
        }
        appDB_->remove(old->GetUID());
    }
    auto* list = appDB_->create<ILanguageList>();
    languageList_ = list == nullptr ? UIDRef::gNull : list->GetRef();
    if (list == nullptr) {
        return;
    }
    // The languages this host knows; documents start with the first.
    for (const char16_t* name : {u"Neutral", u"English: USA", u"English: UK", u"Deutsch",
                                 u"Fran\u00e7ais", u"Italiano", u"Espa\u00f1ol"}) {
        if (auto* language = appDB_->create<ILanguage>()) {
            language->SetName(PMString(name));
            list->languages().push_back(language->GetUID());
        }
    }
}

// The services hold components until the registry goes; plug-ins are unloaded before that.
Application::~Application() = default;

void Application::registerHostServices() {
    services_.AddServiceProvider(kService::kExportProvider, kCmd::kPDFExportProvider,
                                 detail::makePDFExportProvider());
    services_.AddServiceProvider(kService::kLibrary, 0x9802, detail::makeLibraryProvider());
    services_.AddServiceProvider(kService::kImportProvider, kClass::kImportProvider,
                                 detail::makeImportProvider());
}

PDFExportSettings* Application::pageRangePrefs() {
    return testing::faults().noPageRangePrefs ? nullptr : &pdfExport_;
}

ErrorCode Application::loadPDFPresets(const std::filesystem::path& file, std::string& error) {
    const ErrorCode err = pdfExport_.presets().load(file, error);
    // The objects are rebuilt only after a good load, so a failed one leaves the existing list of
    // references in place.
    if (err == kSuccess) {
        rebuildPresetObjects();
    }
    return err;
}

const std::vector<UIDRef>* Application::pdfPresetList() const {
    return testing::faults().noPresetList ? nullptr : &presetRefs_;
}

// Gives each loaded preset an object in the application database, in preset order. The old objects
// are destroyed, so pointers to them must not be kept across a load or a reset.
void Application::rebuildPresetObjects() {
    for (const UIDRef& ref : presetRefs_) {
        appDB_->remove(ref.GetUID());
    }
    presetRefs_.clear();
    const PDFExportPresets& presets = pdfExport_.presets();
    for (int32_t i = 0; i < presets.GetCount(); ++i) {
        auto* style = appDB_->create<PDFExportStyle>();
        if (style == nullptr) {
            break;
        }
        style->SetName(PMString::fromUtf8(presets.GetNth(i)->name));
        style->prefs() = presets.GetNth(i)->prefs;
        presetRefs_.push_back(style->GetRef());
    }
}

Application& GetApplication() {
    // Built on the first call and shared by all later ones; the language guarantees that the
    // construction happens once.
    static Application app;
    return app;
}

IDocument* Application::frontDocument() const {
    // The vector runs from front to back, so element 0 is the front window. If its database has
    // been closed, document() finds no root and the result is null.
    if (windows_.empty()) {
        return nullptr;
    }
    IDataBase* db = windows_.front()->document().GetDataBase();
    return db == nullptr ? nullptr : db->document();
}

UIDRef Application::frontDocRef() const {
    const IDocument* doc = frontDocument();
    return doc == nullptr ? UIDRef::gNull : doc->GetRef();
}

IDataBase* Application::documentForFile(const IDFile& file) const {
    // Without this test an empty file would match the first open document whose own file is empty.
    if (file.empty()) {
        return nullptr;
    }
    for (IDataBase* db : documents_) {
        if (db->GetSysFile() == file) {
            return db;
        }
    }
    return nullptr;
}

Window* Application::openWindow(const UIDRef& doc) {
    IDataBase* db = doc.GetDataBase();
    if (db == nullptr || std::find(documents_.begin(), documents_.end(), db) == documents_.end()) {
        return nullptr;
    }
    // The window always refers to the root UID, whatever UID the caller passed. Inserting at the
    // start makes it the front window and moves the others one place back.
    windows_.insert(windows_.begin(), std::make_unique<Window>(UIDRef(db, db->GetRootUID())));
    return windows_.front().get();
}

void Application::closeWindows(const UIDRef& doc) {
    // Windows are matched by database, not by UID. The vector owns them, so pointers from
    // openWindow or windowsOf for this document are dead afterwards.
    std::erase_if(windows_, [&](const std::unique_ptr<Window>& w) {
        return w->document().GetDataBase() == doc.GetDataBase();
    });
}

void Application::bringToFront(Window* window) {
    const auto it = std::find_if(windows_.begin(), windows_.end(),
                                 [window](const auto& w) { return w.get() == window; });
    if (it != windows_.end()) {
        // Moves one window forward and keeps the order of the rest: with A, B, C, raising C gives
        // C, A, B. An unknown window changes nothing.
        std::rotate(windows_.begin(), it, it + 1);
    }
}

std::vector<Window*> Application::windowsOf(const UIDRef& doc) const {
    std::vector<Window*> out;
    for (const auto& w : windows_) {
        if (w->document().GetDataBase() == doc.GetDataBase()) {
            out.push_back(w.get());
        }
    }
    return out;
}

DocFileHandler* Application::docFileHandler(const UIDRef& doc) {
    IDataBase* db = doc.GetDataBase();
    if (db == nullptr || !db->IsValid() ||
        std::find(documents_.begin(), documents_.end(), db) == documents_.end()) {
        return nullptr;
    }
    return &docFileHandler_;
}

void Application::invalidateViews(const UIDRef& doc) {
    if (doc.GetDataBase() != nullptr) {
        // Only counts the request. The map entry starts at zero when first touched, and a database
        // never invalidated reads as 0 in invalidationCount.
        ++invalidations_[doc.GetDataBase()];
    }
}

IEventDispatcher* Application::eventDispatcher() {
    return testing::faults().noEventDispatcher ? nullptr : &events_;
}

int32_t Application::invalidationCount(const IDataBase* db) const {
    const auto it = invalidations_.find(db);
    return it == invalidations_.end() ? 0 : it->second;
}

WorkspacePrefs* Application::workspacePrefs() {
    return testing::faults().noWorkspacePrefs ? nullptr : &workspacePrefs_;
}

// Brings the print style objects in line with the names in the workspace preferences on demand, so
// a change to those names shows at the next call.
const PrintStyleList* Application::printStyleList() {
    WorkspacePrefs* prefs = workspacePrefs();
    if (prefs == nullptr || testing::faults().noPrintStyleList) {
        return nullptr;
    }
    const auto& entries = printStyles_.entries();
    // Names must agree in number and order, so A, B against B, A counts as a change. While they
    // agree, the objects and their references stay as they are.
    const bool same = std::equal(entries.begin(), entries.end(), prefs->printStyles.begin(),
                                 prefs->printStyles.end(),
                                 [](const auto& e, const auto& name) { return e.name == name; });
    if (!same) {
        for (const auto& e : entries) {
            appDB_->remove(e.ref.GetUID());
        }
        std::vector<PrintStyleList::Entry> made;
        for (const std::u16string& name : prefs->printStyles) {
            auto* style = appDB_->create<PrintStyle>();
            if (style == nullptr) {
                // A list cut short here no longer equals the preferences, so the next call tries
                // again.
                break;
            }
            made.push_back({name, style->GetRef()});
        }
        printStyles_.setEntries(std::move(made));
    }
    return &printStyles_;
}

void Application::addDocument(IDataBase* db) {
    documents_.push_back(db);
}

void Application::removeDocument(IDataBase* db) {
    std::erase(documents_, db);
    // Dropping the count with the document keeps the map from holding a key for a database that is
    // no longer open.
    invalidations_.erase(db);
}

void Application::reset() {
    windows_.clear();
    // The loop runs over a copy, so it stays valid even if closing a document takes it out of
    // documents_.
    const std::vector<IDataBase*> open = documents_;
    for (IDataBase* db : open) {
        documentCommands_.Close(UIDRef(db, db->GetRootUID()));
    }
    documents_.clear();
    invalidations_.clear();
    workspacePrefs_ = WorkspacePrefs{};
    rebuildLanguages();
    history_.clear();
    history_.SetUndoEnabled(false);
    untitled_ = 0;
    // Presets stay as loaded; preferences and services go back to the start.
    rebuildPresetObjects();
    pdfExport_.SetCurrentPrefs(IPDFExportPrefs{});
    pdfExport_.SetPageRangePrefs(PDFPageRangePrefs{});
    actions_.Clear();
    events_.Clear();
    shortcuts_.Clear();
    GetExecutionContext().Reset();
    if (IEventUtils* utils = GetEventUtils()) {
        utils->SetAnswer(false);
    }
    services_.Clear();
    // Clearing also drops the host's own export, library and import providers, so they have to be
    // registered again right after.
    registerHostServices();
    synchronousExport_ = false;
    placeGun_.clear();
    // The scrap list only refers to its database, so that is closed before the list, the last
    // handle on it here, is emptied.
    if (scrap_.GetDataBase() != nullptr) {
        scrap_.GetDataBase()->close();
    }
    scrap_ = UIDList();
}

} // namespace host
