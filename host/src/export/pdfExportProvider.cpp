/*
 * Starts PDF exports as tasks and builds the boss that carries the provider. ExportToFile turns
 * the page-range preference into page indexes, has a PDFExport job prepare itself on the calling
 * thread, and then hands the job to the task, whose callable runs it. Problems found before the
 * start end in task.Fail with a message; problems found while running become alert messages on the
 * task. makePDFExportProvider puts one provider on a new boss, together with the function that
 * later destroys it.
 */
#include "export/pdfExportProvider.h"

#include "export/PDFExport.h"
#include "faults.h"
#include "host/Application.h"
#include "host/CPMUnknown.h"
#include "host/HostBoss.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IPDFExportProvider.h"
#include "host/TaskInfo.h"

#include <memory>

namespace host::detail {

namespace {

const std::u16string_view kFormatName = u"PDF";

class PDFExportProvider final : public CPMUnknown<IPDFExportProvider> {
public:
    explicit PDFExportProvider(IPMUnknown* boss) : CPMUnknown(boss) {}

    bool CanExportThisFormat(IDocument* doc, IPMUnknown* /*target*/,
                             const PMString& formatName) const override {
        // The database is asked for validity last, so a null document or database answers false
        // without being touched. The name must match exactly: "pdf" in lower case is refused.
        return doc != nullptr && doc->GetDataBase() != nullptr && doc->GetDataBase()->IsValid() &&
               formatName.text() == kFormatName;
    }

    void ExportToFile(const IDFile& file, IDocument* doc, IPMUnknown* target,
                      const PMString& formatName, K2::UIFlags /*uiFlags*/,
                      TaskInfo& task) override {
        // Counted before any check, so a refused export uses up a number too. Numbers start at 1,
        // so the switch's default of 0 matches none.
        const int32_t number = noteExport();
        if (number == testing::faults().failNthExport) {
            task.Fail(PMString(u"The export failed (fault switch failNthExport)."));
            return;
        }
        // This test also guards the code below, which uses doc and its database without another
        // null check.
        if (!CanExportThisFormat(doc, target, formatName)) {
            task.Fail(PMString(u"This provider exports documents as PDF only."));
            return;
        }
        Application& app = GetApplication();
        PDFPageRangePrefs range; // all pages when the host has no page-range preference
        if (const PDFExportSettings* prefs = app.pageRangePrefs()) {
            range = prefs->GetPageRangePrefs();
        }
        IDataBase* db = doc->GetDataBase();
        const auto count = static_cast<int32_t>(doc->pages().size());
        std::vector<int32_t> pages;
        std::string message;
        auto job = std::make_shared<PDFExport>();
        // Prepare runs only when the page list was made, and whichever step fails has filled
        // message for the alert.
        if (pagesForPageRange(range, count, pages, message) != kSuccess ||
            job->Prepare(db, file, app.pdfExportSettings().GetCurrentPrefs(), std::move(pages),
                         message) != kSuccess) {
            task.Fail(PMString::fromUtf8(message));
            return;
        }
        // The callable holds its own share of the job, so the job outlives this method when the
        // task runs later.
        task.Start(
            [job](TaskInfo& t) {
                std::string why;
                if (job->Run(why) != kSuccess) {
                    t.AddAlertMessage(PMString::fromUtf8(why));
                    return TaskInfo::kFailed;
                }
                // Links left empty: the file is complete without them.
                for (const std::string& problem : job->problems()) {
                    t.AddAlertMessage(PMString::fromUtf8("Not drawn: " + problem));
                }
                return TaskInfo::kDone;
            },
            app.synchronousExport());
    }
};

void destroyProvider(IPMUnknown* component) {
    // Deletes through the concrete type; it pairs with the release() in makePDFExportProvider, so
    // it must only be given a PDFExportProvider.
    std::unique_ptr<PDFExportProvider> owned(static_cast<PDFExportProvider*>(component));
}

} // namespace

InterfacePtr<IPMUnknown> makePDFExportProvider() {
    InterfacePtr<IPMUnknown> boss = HostBoss::create(kCmd::kPDFExportProvider);
    auto* host = static_cast<HostBoss*>(boss.get());
    // The boss owns the component from here on, also when it refuses it.
    host->addImplementation(kIID::kExportProvider,
                            std::make_unique<PDFExportProvider>(boss.get()).release(),
                            &destroyProvider);
    return boss;
}

} // namespace host::detail
