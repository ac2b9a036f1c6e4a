/*
 * Exports documents to PDF by two routes. The free saveAsPDF puts the preferences in place with
 * one command, then hands the document to the host's export provider and waits for its task. The
 * MyDoc methods instead fill a single export command with preferences, file and page list, and run
 * it between a before and an after signal. On both routes the overloads taking a name, reference
 * or page index only resolve their arguments and pass them on to one worker. The remaining
 * functions look up provider indexes and show task messages.
 */
#include "document/pdfExport.h"

#include "document/MyDoc.h"
#include "document/detail/documentRefs.h"
#include "document/pdfStyles.h"
#include "foundation/alerts.h"
#include "foundation/hostConversions.h"
#include "foundation/log.h"
#include "host/Application.h"
#include "host/CmdUtils.h"
#include "host/Command.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IExportSignalData.h"
#include "host/IImportProvider.h"
#include "host/IPDFExportPrefs.h"
#include "host/IPDFExportProvider.h"
#include "host/IResponderSignalMgr.h"
#include "host/InterfacePtr.h"
#include "host/PDFExportStyle.h"
#include "host/ServiceRegistry.h"
#include "host/TaskInfo.h"

#include <cstdint>
#include <limits>
#include <string>

namespace qv {

namespace {

const char16_t* const kPDFFormat = u"PDF";

// Provider indexes are 16-bit in the host's SDK.
constexpr int32_t kMaxProviderIndex = std::numeric_limits<int16_t>::max();

// Leaves the target as it is when the reference has no open database or names no preset. The
// export then runs with the preferences the command was created with, whereas setupPDFExportPrefs
// falls back to the application's current ones.
void copyPresetPrefs(const host::UIDRef& style, host::IPDFExportPrefs& into) {
    host::IDataBase* db = style.GetDataBase();
    if (db == nullptr || !db->IsValid()) {
        return;
    }
    if (const auto* preset = db->instantiate<host::PDFExportStyle>(style.GetUID())) {
        into.CopyPrefs(preset->prefs());
    }
}

} // namespace

bool saveAsPDF(host::IDocument* doc, const Text& path, const host::UIDRef& style, int value,
               host::K2::UIFlags flags) {
    host::Application& app = host::GetApplication();
    host::InterfacePtr<host::IPMUnknown> boss(app.serviceRegistry().QueryServiceProviderByClassID(
        host::kService::kExportProvider, host::kCmd::kPDFExportProvider));
    host::InterfacePtr<host::IPDFExportProvider> provider(boss.get());
    // This test comes before the file is removed, so a missing provider leaves an existing file in
    // place.
    if (!provider) {
        return false;
    }
    detail::removeFileOnly(path);
    std::unique_ptr<host::Command> cmd = host::createCommand(host::kCmd::kSetPDFExportPrefs);
    host::IPDFExportPrefs* prefs = cmd == nullptr ? nullptr : cmd->pdfExportPrefs();
    if (prefs == nullptr) {
        return false;
    }
    copyPresetPrefs(style, *prefs);
    // The extra has to be set before the command is processed, because the command carries these
    // preferences. A value of 0 or below adds nothing.
    if (value > 0) {
        prefs->SetExtra("value", value);
    }
    // ExportToFile takes no preferences argument, so they must already be in place through this
    // command when the export starts.
    if (host::CmdUtils::ProcessCommand(cmd.get()) != host::kSuccess) {
        return false;
    }
    if (host::PDFExportSettings* range = app.pageRangePrefs()) {
        // The current settings are read first and written back, so only the mode changes and the
        // other range fields keep their values.
        host::PDFPageRangePrefs all = range->GetPageRangePrefs();
        all.mode = 0;
        range->SetPageRangePrefs(all);
    }
    // The export reports into this local object from another thread, so the wait below must stay
    // ahead of leaving the function.
    host::TaskInfo task;
    provider->ExportToFile(host::IDFile(path.value_or("")), doc, nullptr,
                           host::PMString(kPDFFormat), flags, task);
    // The export runs on the export thread: its state is read once it has ended, so a failure
    // is never reported as success.
    const int32_t state = task.WaitForTask();
    MyLog("tastState1: %d", state);
    // Every state other than kFailed counts as success.
    return state != host::TaskInfo::kFailed;
}

bool saveAsPDF(const host::UIDRef& doc, const Text& path, const host::UIDRef& style, int value,
               host::K2::UIFlags flags) {
    host::IDocument* document = detail::documentOf(doc);
    // Returning here comes before the file is touched, so a reference that is no document leaves
    // an existing file alone.
    if (document == nullptr) {
        return false;
    }
    return saveAsPDF(document, path, style, value, flags);
}

bool saveAsPDF(const host::UIDRef& doc, const Text& path, const Text& styleName, int value,
               host::K2::UIFlags flags) {
    // An unknown name gives an empty reference and the export still goes ahead. The MyDoc overload
    // by name returns -1 instead.
    return saveAsPDF(doc, path, getPDFStyle(styleName), value, flags);
}

void setupPageUIDs(host::IDocument* doc, host::UIDList* list) {
    if (doc == nullptr || list == nullptr) {
        return;
    }
    for (host::UID page : doc->pages()) {
        // Entries already in the list stay, and duplicates are not filtered out.
        list->Append(page);
    }
}

void notifyResponders(host::IDocument* doc, host::ServiceID service, const host::IDFile& file,
                      const Text& formatName, host::K2::UIFlags flags) {
    host::InterfacePtr<host::IPMUnknown> boss =
        host::CreateObject(host::kClass::kResponderSignalMgr);
    host::InterfacePtr<host::IResponderSignalMgr> manager(boss.get());
    if (!manager) {
        return;
    }
    // The data sits on the same object as the manager and must be filled before the signal goes
    // out, so that responders can read it. Without a data interface the signal is still sent.
    if (host::InterfacePtr<host::IExportSignalData> data(boss.get()); data) {
        data->Set(doc, file, pmString(formatName), flags);
    }
    manager->SignalResponder(service);
}

int getExportProviderIndex(host::IDocument* doc, const host::PMString& formatName) {
    const host::ServiceRegistry& registry = host::GetApplication().serviceRegistry();
    const int32_t count = registry.GetServiceProviderCount(host::kService::kExportProvider);
    // The loop ends at the count or after index 32767, whichever comes first, so a returned index
    // fits in 16 bits.
    for (int32_t i = 0; i < count && i <= kMaxProviderIndex; ++i) {
        host::InterfacePtr<host::IPMUnknown> boss(
            registry.QueryNthServiceProvider(host::kService::kExportProvider, i));
        host::InterfacePtr<host::IPDFExportProvider> provider(boss.get());
        if (provider && provider->CanExportThisFormat(doc, nullptr, formatName)) {
            return i;
        }
    }
    return -1;
}

// The index counts import providers only and cannot be used with export providers. The document
// plays no part, since a provider is asked about the format name alone.
int getImportProviderIndex(host::IDocument*, const host::PMString& formatName) {
    const host::ServiceRegistry& registry = host::GetApplication().serviceRegistry();
    const int32_t count = registry.GetServiceProviderCount(host::kService::kImportProvider);
    for (int32_t i = 0; i < count && i <= kMaxProviderIndex; ++i) {
        host::InterfacePtr<host::IPMUnknown> boss(
            registry.QueryNthServiceProvider(host::kService::kImportProvider, i));
        host::InterfacePtr<host::IImportProvider> provider(boss.get());
        if (provider && provider->CanImportThisFormat(formatName)) {
            return i;
        }
    }
    return -1;
}

void showAlertMessages(const host::TaskInfo& task) {
    const std::vector<host::PMString> messages = task.GetAlertMessages();
    if (messages.empty()) {
        return;
    }
    std::string joined;
    for (const host::PMString& message : messages) {
        // The separator depends on the text so far, not on the position: an empty first message
        // followed by "a" gives just "a", with no blank line above it.
        if (!joined.empty()) {
            joined += '\n';
        }
        joined += stringWithPMString(message);
    }
    detail::showVerbatim(joined);
}

// Returns the export command's error code, or -1 when the path, the document or a part of the
// command is missing. Those tests all come before removeFileOnly, so an early return leaves an
// existing file in place.
int16_t MyDoc::saveAsPDF(const Text& path, const host::UIDRef& style, const host::UIDList* pages,
                         int spreads, int extra) const {
    if (!path) {
        MyLog("\t####\tpath = NULL!");
        return -1;
    }
    host::IDocument* document = doc();
    std::unique_ptr<host::Command> cmd = host::createCommand(host::kCmd::kPDFExport);
    host::IPDFExportPrefs* prefs = cmd == nullptr ? nullptr : cmd->pdfExportPrefs();
    host::OutputFileCmdData* output = cmd == nullptr ? nullptr : cmd->outputFileData();
    host::PDFOutputPages* outputPages = cmd == nullptr ? nullptr : cmd->outputPagesData();
    if (document == nullptr || prefs == nullptr || output == nullptr || outputPages == nullptr) {
        return -1;
    }
    // The preferences must be filled before GetExportSpreads is read below, or the page layout
    // would not follow the preset.
    setupPDFExportPrefs(prefs, style);
    detail::removeFileOnly(path);
    const host::IDFile file(*path);
    output->Set(file);
    host::UIDList list(db());
    // A null pointer means the whole document. A given list is used as it stands, even when it is
    // empty.
    if (pages != nullptr) {
        list = *pages;
    } else {
        setupPageUIDs(document, &list);
    }
    cmd->SetItemList(list);
    // Here -1 stands for no extra, so 0 is stored, unlike the value of the free saveAsPDF, which
    // must be above 0.
    if (extra != -1) {
        prefs->SetExtra("extra", extra);
    }
    outputPages->Clear();
    // A spreads argument of 0 leaves the choice to the preferences and any other value overrides
    // them. Only 1 turns spreads on: 2 gives single pages even when the preset exports spreads.
    const int flag = spreads != 0 ? spreads : prefs->GetExportSpreads();
    outputPages->InitializeFrom(list, flag == 1);
    outputPages->SetName(document->GetName());
    const Text format(std::string("PDF"));
    // The qv:: prefix is needed because the member of the same name hides the free function inside
    // this class.
    qv::notifyResponders(document, host::kService::kBeforeExportSignal, file, format,
                         host::K2::kSuppressUI);
    const host::ErrorCode err = host::CmdUtils::ProcessCommand(cmd.get());
    // Sent whether or not the command succeeded, so each before signal is followed by its after
    // signal.
    qv::notifyResponders(document, host::kService::kAfterExportSignal, file, format,
                         host::K2::kSuppressUI);
    if (err != host::kSuccess) {
        MyLog("\t####\terr: %d", err);
    }
    return static_cast<int16_t>(err);
}

int16_t MyDoc::saveAsPDF(const Text& path, const host::UIDRef& style, int pageIndex, int spreads,
                         int extra) const {
    host::UIDList list(db());
    // The page goes in as a list of one, so the worker does not fall back to all pages.
    list.Append(getPageRef(pageIndex, nullptr, nullptr).GetUID());
    return saveAsPDF(path, style, &list, spreads, extra);
}

int16_t MyDoc::saveAsPDF(const Text& path, const Text& styleName, int pageIndex, int spreads,
                         int extra) const {
    const host::UIDRef style = getPDFStyle(styleName);
    // Stops an unknown name here. Passed on, the empty reference would export with the
    // application's current preferences.
    if (style.GetDataBase() == nullptr) {
        return -1;
    }
    return saveAsPDF(path, style, pageIndex, spreads, extra);
}

void MyDoc::notifyResponders(host::ServiceID service, const host::IDFile& file,
                             const Text& formatName, host::K2::UIFlags flags) const {
    // Fills in this object's document. Without qv:: the member would hide the free function that
    // takes it.
    qv::notifyResponders(doc(), service, file, formatName, flags);
}

} // namespace qv
