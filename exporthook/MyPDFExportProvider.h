#pragma once

#include "host/CPMUnknown.h"
#include "host/IPDFExportSetupProvider.h"
#include "host/Types.h"

#include <cstdint>

namespace qv {

inline constexpr host::ImplementationID kMyPDFExportProviderImpl = 0x1BF950;

// The model plug-in's one component: it takes part in every PDF export of the host and fills
// each exported document copy through frame processing. At the start event it takes the merge
// dictionary from the merge pasteboard (an export nobody prepared passes untouched), at each
// page event it fills the copy that the page begins, and at the end event it drops the
// dictionary. Events come one after the other on the export thread; it takes no lock.
class MyPDFExportProvider : public host::CPMUnknown<host::IPDFExportSetupProvider> {
public:
    explicit MyPDFExportProvider(host::IPMUnknown* boss);
    ~MyPDFExportProvider() override;

    // IPDFExportSetupProvider: logs the event to the system log and acts on it; always true,
    // so the host's export goes on whatever happens here.
    bool PDFProcessEvent(host::PDFExportEvent& event, int32_t pageNum) override;
};

} // namespace qv
