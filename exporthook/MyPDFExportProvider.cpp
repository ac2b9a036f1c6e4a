/*
 * Turns the events of a PDF export into frame processing calls: set-up at the start, one call per
 * page, clean-up at the end. sFrameProcessingActive links the events, so the pages and the end of
 * an export whose set-up gave false are passed over. Exceptions thrown by that work are logged and
 * stop here.
 */
#include "exporthook/MyPDFExportProvider.h"

#include "foundation/strings.h"
#include "host/IDataBase.h"
#include "host/UIDRef.h"
#include "merge/frameProcessing.h"
#include "platform/core/systemLog.h"

#include <exception>

namespace qv {

namespace {

// Set by every start event to whether that export is being filled; stays set after the end.
bool sFrameProcessingActive = false;

} // namespace

MyPDFExportProvider::MyPDFExportProvider(host::IPMUnknown* boss) : CPMUnknown(boss) {}

MyPDFExportProvider::~MyPDFExportProvider() = default;

bool MyPDFExportProvider::PDFProcessEvent(host::PDFExportEvent& event, int32_t pageNum) {
    host::IDataBase* db = event.GetDataBase();
    const auto handle = static_cast<unsigned long>(db == nullptr ? 0 : db->handle());
    plat::systemLog(stringWithFormat("pdfEvent: db=%lx, msg=%d, pageNum=%d", handle,
                                     event.GetEventCode(), pageNum));
    // Called by the host on its export thread: nothing may unwind into it.
    try {
        switch (event.GetEventCode()) {
        case host::PDFExportEvent::kStart: {
            host::UIDRef doc(db, db == nullptr ? host::kInvalidUID : db->GetRootUID());
            // Cleared first because setupFrameProcessing may throw: the flag of an earlier export
            // would otherwise stay true, and this export's pages would be processed without a
            // set-up.
            sFrameProcessingActive = false;
            sFrameProcessingActive = setupFrameProcessing(doc);
            break;
        }
        case host::PDFExportEvent::kPage:
            if (sFrameProcessingActive) {
                processFrames(db, pageNum);
            }
            break;
        case host::PDFExportEvent::kEnd:
            if (sFrameProcessingActive) {
                cleanupFrameProcessing();
            }
            break;
        default:
            break;
        }
    } catch (const std::exception& e) {
        plat::systemLog(std::string("pdfEvent: ") + e.what());
    } catch (...) {
        plat::systemLog("pdfEvent: an unknown exception");
    }
    return true;
}

} // namespace qv
