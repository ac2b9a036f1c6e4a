#pragma once

#include "host/IPMUnknown.h"

namespace host {

class IDataBase;

// What the PDF export tells a setup provider: the event and the database being exported.
class PDFExportEvent {
public:
    // 0 at the start, 1 before each page is composed and drawn, 4 at the end; 2 and 3 (after a
    // page, before the end) only when a test asks for them.
    enum Code : int32_t { kStart = 0, kPage = 1, kAfterPage = 2, kBeforeEnd = 3, kEnd = 4 };

    PDFExportEvent(int32_t code, IDataBase* db) : code_(code), db_(db) {}
    int32_t GetEventCode() const { return code_; }
    IDataBase* GetDataBase() const { return db_; }

private:
    int32_t code_;
    IDataBase* db_;
};

// A component that takes part in every PDF export; called on the export thread, one event
// after the other. The answer is not used.
class IPDFExportSetupProvider : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = kIID::kPDFExportSetupProvider;
    virtual bool PDFProcessEvent(PDFExportEvent& event, int32_t pageNum) = 0;
};

} // namespace host
