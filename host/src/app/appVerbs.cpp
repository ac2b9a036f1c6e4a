/*
 * Carries out the dump and export verbs on a document opened without UI. Both go through the
 * application's document commands, write reasons for failure to the error stream and turn the
 * outcome into an exit code. An export first copies a named preset into the application's export
 * preferences and sets the page range, then starts the provider and waits for its task. Those
 * settings belong to the application, not to the request, so they must be in place before the
 * export starts.
 */
#include "appVerbs.h"

#include "host/Application.h"
#include "host/CmdUtils.h"
#include "host/Command.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IPDFExportProvider.h"
#include "host/PDFExportStyle.h"
#include "host/TaskInfo.h"
#include "host/documentDump.h"

namespace quorvane {

namespace {

// Also words the case where opening reports success but yields no database; that falls to the
// default.
const char* openError(host::ErrorCode err) {
    switch (err) {
    case host::kFileNotFound:
        return "no such file";
    case host::kBadFileFormat:
        return "not a document file, or a damaged one";
    default:
        return "cannot be opened";
    }
}

// The open document, or an empty reference with the reason written.
host::UIDRef open(const std::filesystem::path& doc, std::ostream& err) {
    host::UIDRef ref;
    // The path is made absolute and its "." and ".." parts are folded as text, without consulting
    // the file system.
    const host::ErrorCode e = host::GetApplication().documentCommands().Open(
        ref, host::IDFile(std::filesystem::absolute(doc).lexically_normal().string()),
        host::K2::kSuppressUI, 0, 0, false);
    if (e != host::kSuccess || ref.GetDataBase() == nullptr) {
        err << "quorvane: " << doc.string() << ": " << openError(e) << "\n";
        return host::UIDRef::gNull;
    }
    return ref;
}

// The first preset whose UTF-8 name matches exactly, case included; null without a list or a
// match. The caller does not own the result.
const host::PDFExportStyle* findPreset(const std::string& name) {
    const auto* list = host::GetApplication().pdfPresetList();
    if (list == nullptr) {
        return nullptr;
    }
    for (const host::UIDRef& ref : *list) {
        const auto* style = ref.GetDataBase()->instantiate<host::PDFExportStyle>(ref.GetUID());
        if (style != nullptr && style->GetName().utf8() == name) {
            return style;
        }
    }
    return nullptr;
}

} // namespace

int dumpDocument(const std::filesystem::path& doc, std::ostream& out, std::ostream& err) {
    const host::UIDRef ref = open(doc, err);
    if (ref.GetDataBase() == nullptr) {
        return kExitFailure;
    }
    // The dump reads the open database, so it has to come before Close.
    out << host::dump(ref.GetDataBase());
    host::GetApplication().documentCommands().Close(ref);
    return kExitOK;
}

int exportDocument(const ExportRequest& request, std::ostream& err) {
    host::Application& app = host::GetApplication();
    // Looked up first, so that an unknown preset name ends the verb before the document is opened.
    const host::PDFExportStyle* preset = findPreset(request.preset);
    if (preset == nullptr) {
        err << "quorvane: no PDF export preset named \"" << request.preset << "\"\n";
        return kExitFailure;
    }
    const host::UIDRef ref = open(request.doc, err);
    if (ref.GetDataBase() == nullptr) {
        return kExitFailure;
    }
    auto prefs = host::createCommand(host::kCmd::kSetPDFExportPrefs);
    if (prefs == nullptr) {
        err << "quorvane: the PDF export preferences cannot be set\n";
        return kExitFailure;
    }
    // This only fills the command's data; the preferences are set when the command is processed
    // below.
    prefs->pdfExportPrefs()->CopyPrefs(preset->prefs());
    if (host::CmdUtils::ProcessCommand(prefs.get()) != host::kSuccess) {
        err << "quorvane: the PDF export preferences cannot be set\n";
        return kExitFailure;
    }
    // Set on each export, so a range from an earlier one does not linger. A range "1,2,1" is
    // passed as mode 1 with that text; no range gives the default mode 0, all pages.
    app.pdfExportSettings().SetPageRangePrefs(
        request.range ? host::PDFPageRangePrefs{1, *request.range} : host::PDFPageRangePrefs{});
    host::InterfacePtr<host::IPMUnknown> boss(app.serviceRegistry().QueryServiceProviderByClassID(
        host::kService::kExportProvider, host::kCmd::kPDFExportProvider));
    host::InterfacePtr<host::IPDFExportProvider> provider(boss.get());
    if (!provider) {
        err << "quorvane: this host has no PDF export\n";
        return kExitFailure;
    }
    host::TaskInfo task;
    const std::string output = std::filesystem::absolute(request.output).string();
    provider->ExportToFile(host::IDFile(output), ref.GetDataBase()->document(), nullptr,
                           host::PMString(u"PDF"), host::K2::kSuppressUI, task);
    // The document must stay open until the task ends, since the export draws from it.
    const int32_t state = task.WaitForTask();
    app.documentCommands().Close(ref);
    if (state == host::TaskInfo::kFailed) {
        err << "quorvane: the export failed";
        // The task's messages join the failure on one line, each after a colon.
        for (const host::PMString& message : task.GetAlertMessages()) {
            err << ": " << message.utf8();
        }
        err << "\n";
        return kExitFailure;
    }
    // Links that could not be drawn left their frames empty.
    const std::vector<host::PMString> undrawn = task.GetAlertMessages();
    for (const host::PMString& message : undrawn) {
        err << "quorvane: " << message.utf8() << "\n";
    }
    // With one undrawn link the result is 1 under strict and 0 otherwise; the message is printed
    // in both cases.
    return request.strict && !undrawn.empty() ? kExitFailure : kExitOK;
}

} // namespace quorvane
