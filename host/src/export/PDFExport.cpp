#include "export/PDFExport.h"

#include "export/PDFRenderer.h"
#include "faults.h"
#include "files/AtomicFile.h"
#include "host/Application.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/ISpread.h"
#include "view/DrawEventSender.h"

#include <cairo-pdf.h>

namespace host::detail {

namespace {

cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
    auto* file = static_cast<AtomicFile*>(closure);
    const std::string_view bytes(reinterpret_cast<const char*>(data), length);
    return file->Write(bytes) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

thread_local bool tInExport = false;

// Marks the thread as exporting for the scope of a run.
class InExportScope {
public:
    InExportScope() { tInExport = true; }
    ~InExportScope() { tInExport = false; }
    InExportScope(const InExportScope&) = delete;
    InExportScope& operator=(const InExportScope&) = delete;
};

struct SurfaceDeleter {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

} // namespace

bool inExport() {
    return tInExport;
}

PDFExport::~PDFExport() {
    closeCopy();
}

void PDFExport::closeCopy() {
    if (copy_ != nullptr) {
        copy_->close();
        copy_ = nullptr;
    }
}

ErrorCode PDFExport::Prepare(IDataBase* source, const IDFile& file, const IPDFExportPrefs& prefs,
                             std::vector<int32_t> pages, std::string& message) {
    closeCopy();
    if (source == nullptr || !source->IsValid() || source->document() == nullptr) {
        message = "There is no document to export.";
        return kInvalidItem;
    }
    if (file.empty()) {
        message = "No output file was given.";
        return kFileWriteErr;
    }
    if (pages.empty()) {
        message = "There are no pages to export.";
        return kOutOfRange;
    }
    const auto count = static_cast<int32_t>(source->document()->pages().size());
    for (int32_t p : pages) {
        if (p < 0 || p >= count) {
            message = "Page " + std::to_string(p + 1) + " is not in the document.";
            return kOutOfRange;
        }
    }
    copy_ = source->Snapshot();
    if (copy_ == nullptr) {
        message = "The document could not be copied for the export.";
        return kFailure;
    }
    file_ = file;
    prefs_ = prefs;
    pages_ = std::move(pages);
    providers_.clear();
    for (const auto& boss :
         GetApplication().serviceRegistry().providers(kService::kPDFExportSetup)) {
        InterfacePtr<IPDFExportSetupProvider> provider(boss.get());
        if (provider) {
            providers_.push_back(std::move(provider));
        }
    }
    return kSuccess;
}

void PDFExport::send(int32_t code, int32_t pageNum) {
    for (const auto& provider : providers_) {
        PDFExportEvent event(code, copy_);
        provider->PDFProcessEvent(event, pageNum);
    }
}

ErrorCode PDFExport::Run(std::string& message) {
    if (copy_ == nullptr) {
        message = "The export was not prepared.";
        return kFailure;
    }
    const InExportScope scope;
    AtomicFile out;
    if (!out.Open(file_.path())) {
        closeCopy();
        message = "Cannot write in the folder of " + file_.path() + ".";
        return kFileWriteErr;
    }
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_pdf_surface_create_for_stream(&writeToFile, &out, 612, 792));
    const PMString title = copy_->document()->GetName();
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title.utf8().c_str());
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Quorvane host");
    const bool extraEvents = testing::faults().exportEventsTwoAndThree;
    ErrorCode err = kSuccess;
    send(PDFExportEvent::kStart, 0);
    {
        PDFRenderer renderer(surface.get(), prefs_);
        // Draw handlers hear of an export only under the test switch; they are told it is one.
        DrawEventSender drawEvents(copy_, nullptr, DrawOutput::kExport, false);
        if (testing::faults().exportDrawEvents) {
            renderer.setDrawEventSink(&drawEvents);
        }
        for (size_t i = 0; i < pages_.size() && err == kSuccess; ++i) {
            const auto pageNum = static_cast<int32_t>(i);
            send(PDFExportEvent::kPage, pageNum);
            // The providers may have changed anything, pages included: look again.
            const std::vector<UID> pages = copy_->IsValid() && copy_->document() != nullptr
                                               ? copy_->document()->pages()
                                               : std::vector<UID>{};
            const auto index = static_cast<size_t>(pages_[i]);
            if (index >= pages.size()) {
                message = "Page " + std::to_string(index + 1) + " went away during the export.";
                err = kOutOfRange;
                break;
            }
            err = renderer.drawPage(copy_, pages[index], prefs_.GetExportSpreads() != 0,
                                    std::to_string(index + 1));
            if (err != kSuccess) {
                message = "Page " + std::to_string(index + 1) + " could not be drawn.";
            }
            if (extraEvents) {
                send(PDFExportEvent::kAfterPage, pageNum);
            }
        }
    }
    if (extraEvents) {
        send(PDFExportEvent::kBeforeEnd, 0);
    }
    send(PDFExportEvent::kEnd, 0);
    cairo_surface_finish(surface.get());
    if (err == kSuccess && cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        message = std::string("The PDF could not be written: ") +
                  cairo_status_to_string(cairo_surface_status(surface.get()));
        err = kFileWriteErr;
    }
    surface.reset();
    if (err == kSuccess && !out.Commit()) {
        message = "The PDF could not be written to " + file_.path() + ".";
        err = kFileWriteErr;
    }
    closeCopy();
    return err;
}

} // namespace host::detail
