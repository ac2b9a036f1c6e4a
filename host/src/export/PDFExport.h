#pragma once

#include "host/IDFile.h"
#include "host/IPDFExportPrefs.h"
#include "host/IPDFExportSetupProvider.h"
#include "host/InterfacePtr.h"
#include "host/PMString.h"

#include <string>
#include <vector>

namespace host {
class IDataBase;
}

namespace host::detail {

// True while this thread runs a PDF export: commands the setup providers process there change
// the export's copy of a document and stay out of the undo history.
bool inExport();
// Called for every command processed while this thread exports: the export looks at the page
// list again only after one.
void noteExportCommand();

// One PDF export: what to draw, decided on the main thread, and the run, which may go on the
// export thread. The run works on a copy of the document, which the setup providers may
// change as it goes; the caller's document stays as it was. The output appears whole at its
// path or not at all.
class PDFExport {
public:
    PDFExport() = default;
    ~PDFExport();
    PDFExport(const PDFExport&) = delete;
    PDFExport& operator=(const PDFExport&) = delete;

    // Copies the document and collects the setup providers. `pages` are 0-based indexes into
    // the document's page list, in the order drawn, repeats kept.
    ErrorCode Prepare(IDataBase* source, const IDFile& file, const IPDFExportPrefs& prefs,
                      std::vector<int32_t> pages, std::string& message);
    // Events 0, (1, i) before page i is drawn, 4; then the file is put in place. The copy is
    // closed afterwards whatever the result.
    ErrorCode Run(std::string& message);
    // After a run: one message per placed file (or page of one) that could not be drawn and was
    // left empty, naming the file.
    const std::vector<std::string>& problems() const { return problems_; }

private:
    void send(int32_t code, int32_t pageNum);
    void closeCopy();

    IDataBase* copy_ = nullptr;
    IDFile file_;
    IPDFExportPrefs prefs_;
    std::vector<int32_t> pages_;
    std::vector<InterfacePtr<IPDFExportSetupProvider>> providers_;
    std::vector<std::string> problems_;
};

} // namespace host::detail
