/*
 * Provides two commands, one that stores PDF export preferences for the application and one that
 * writes pages to a PDF file. Both start from a copy of the current preferences, which the caller
 * may edit before the command runs. Do then either stores that copy or turns the chosen pages into
 * indexes and hands them to a PDFExport job.
 */
#include "commands/commandFactories.h"
#include "export/PDFExport.h"
#include "host/Application.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IPage.h"

#include <algorithm>

// The PDF export preferences command and the PDF export command.
namespace host::detail {

namespace {

class SetPDFExportPrefsCmd : public Command {
public:
    SetPDFExportPrefsCmd() : Command(kCmd::kSetPDFExportPrefs, PMString(u"PDF export settings")) {
        // Starting from the current values lets a caller change one setting and keep the others
        // when Do writes the whole set back.
        prefs_ = GetApplication().pdfExportSettings().GetCurrentPrefs();
    }
    IPDFExportPrefs* pdfExportPrefs() override { return &prefs_; }
    // Application preferences are not part of any document's undo.
    bool IsUndoable() const override { return false; }

protected:
    ErrorCode Do() override {
        GetApplication().pdfExportSettings().SetCurrentPrefs(prefs_);
        return kSuccess;
    }

private:
    IPDFExportPrefs prefs_;
};

// Exports the pages of the item list (in their order, repeats kept) to the output file, on
// the calling thread.
class PDFExportCmd : public Command {
public:
    PDFExportCmd() : Command(kCmd::kPDFExport, PMString(u"Export PDF")) {
        prefs_ = GetApplication().pdfExportSettings().GetCurrentPrefs();
    }
    IPDFExportPrefs* pdfExportPrefs() override { return &prefs_; }
    OutputFileCmdData* outputFileData() override { return &file_; }
    PDFOutputPages* outputPagesData() override { return &pages_; }
    // The document stays as it is: the export draws a copy.
    bool IsUndoable() const override { return false; }

protected:
    ErrorCode Do() override {
        // An explicit page list wins over the command's item list.
        const UIDList& items = pages_.pages.empty() ? GetItemList() : pages_.pages;
        IDataBase* db = items.GetDataBase();
        const IDocument* doc = db == nullptr || !db->IsValid() ? nullptr : db->document();
        if (doc == nullptr) {
            return kInvalidItem;
        }
        const std::vector<UID> all = doc->pages();
        std::vector<int32_t> indexes;
        // The job takes positions in the document, not UIDs: with pages A, B, C, the items C, A, C
        // become 2, 0, 2. One item that is not a page of this document stops the export before the
        // job is prepared.
        for (UID page : items.uids()) {
            const auto it = std::find(all.begin(), all.end(), page);
            if (it == all.end()) {
                return kInvalidItem;
            }
            indexes.push_back(static_cast<int32_t>(it - all.begin()));
        }
        IPDFExportPrefs prefs = prefs_;
        // This can only switch spreads on; when it is false, the preference decides. The change
        // goes to a local copy, so prefs_ stays as the caller set it.
        if (pages_.spreads) {
            prefs.SetExportSpreads(1);
        }
        PDFExport job;
        std::string message;
        if (const ErrorCode err = job.Prepare(db, file_.file, prefs, indexes, message);
            err != kSuccess) {
            return err;
        }
        return job.Run(message);
    }

private:
    IPDFExportPrefs prefs_;
    OutputFileCmdData file_;
    PDFOutputPages pages_;
};

} // namespace

// Any other class ID gives null, so the caller must test the result.
std::unique_ptr<Command> makeExportCommand(ClassID classID) {
    switch (classID) {
    case kCmd::kSetPDFExportPrefs:
        return std::make_unique<SetPDFExportPrefsCmd>();
    case kCmd::kPDFExport:
        return std::make_unique<PDFExportCmd>();
    default:
        return nullptr;
    }
}

} // namespace host::detail
