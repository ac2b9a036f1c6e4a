#pragma once

#include "host/IDFile.h"
#include "host/IPMUnknown.h"
#include "host/PMString.h"

namespace host {

class IDocument;
class TaskInfo;

// The export provider of the host's PDF export (service kService::kExportProvider, class
// kCmd::kPDFExportProvider).
class IPDFExportProvider : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = kIID::kExportProvider;

    // True for "PDF" and a document.
    virtual bool CanExportThisFormat(IDocument* doc, IPMUnknown* target,
                                     const PMString& formatName) const = 0;
    // Exports the document under the current PDF export and page-range preferences on the
    // export thread; `task` tells when it is done. The document is copied first, so the
    // caller's document is never changed by the export.
    virtual void ExportToFile(const IDFile& file, IDocument* doc, IPMUnknown* target,
                              const PMString& formatName, K2::UIFlags uiFlags, TaskInfo& task) = 0;
};

} // namespace host
