/*
 * Exports a snapshot of a document to PDF through cairo. Prepare checks the request and stores the
 * snapshot, settings, page list and setup providers. Run draws the pages into an unnamed temporary
 * file, sends the providers events along the way, and then passes the result to an AtomicFile. Run
 * closes the snapshot, so another run needs another Prepare. Two thread-local variables mark the
 * thread as exporting and count the commands noted meanwhile.
 */
#include "export/PDFExport.h"

#include "export/PDFRenderer.h"
#include "faults.h"
#include "files/AtomicFile.h"
#include "host/Application.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/ISpread.h"
#include "platform/pdf/PlacedPages.h"
#include "view/DrawEventSender.h"

#include <cairo-pdf.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace host::detail {

namespace {

// cairo hands over the PDF in pieces, with the FILE as closure. A short write becomes an error
// status on the surface, which Run reads after finishing it.
cairo_status_t writeToFile(void* closure, const unsigned char* data, unsigned int length) {
    auto* file = static_cast<std::FILE*>(closure);
    return std::fwrite(data, 1, length, file) == length ? CAIRO_STATUS_SUCCESS
                                                        : CAIRO_STATUS_WRITE_ERROR;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// The drawing goes to a file without a name in the temporary folder first: nothing is left
// behind whatever ends the process, and the finished file is made from it.
std::unique_ptr<std::FILE, FileCloser> unnamedTemporary() {
    std::error_code ec;
    std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec) {
        dir = "/tmp";
    }
    // O_TMPFILE creates a file with no directory entry, but not every file system supports it. The
    // fallback makes a named file and unlinks it while it is open.
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::string name = (dir / "qvexport-XXXXXX").string();
        // mkostemp replaces the X characters in place, so name holds the real path for the unlink.
        fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd >= 0) {
            ::unlink(name.c_str());
        }
    }
    if (fd < 0) {
        return nullptr;
    }
    std::FILE* f = ::fdopen(fd, "w+b");
    // fdopen takes over the descriptor only when it succeeds; otherwise it has to be closed here.
    if (f == nullptr) {
        ::close(fd);
    }
    return std::unique_ptr<std::FILE, FileCloser>(f);
}

// The drawn file as it is.
bool copyInto(std::FILE* from, AtomicFile& to) {
    // Drawing left the position at the end of the file, so without this the copy would be empty.
    if (std::fseek(from, 0, SEEK_SET) != 0) {
        return false;
    }
    std::vector<char> buffer(std::size_t{1} << 20);
    for (;;) {
        const std::size_t n = std::fread(buffer.data(), 1, buffer.size(), from);
        if (n > 0 && !to.Write(std::string_view(buffer.data(), n))) {
            return false;
        }
        // A short read means the end or an error, and ferror tells which. A file of exactly 1 MiB
        // takes a second read of 0 bytes, for which the write is skipped.
        if (n < buffer.size()) {
            return std::ferror(from) == 0;
        }
    }
}

// Per thread, so that an export on one thread does not make commands on another count as its own.
thread_local bool tInExport = false;
// Never reset: Run only compares it with an earlier value to see whether it moved.
thread_local std::uint64_t tExportCommands = 0;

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

void noteExportCommand() {
    ++tExportCommands;
}

PDFExport::~PDFExport() {
    closeCopy();
}

void PDFExport::closeCopy() {
    // Clearing the pointer makes a second call do nothing, so Prepare, Run and the destructor can
    // each call this.
    if (copy_ != nullptr) {
        copy_->close();
        copy_ = nullptr;
    }
}

ErrorCode PDFExport::Prepare(IDataBase* source, const IDFile& file, const IPDFExportPrefs& prefs,
                             std::vector<int32_t> pages, std::string& message) {
    // A copy from an earlier Prepare is dropped even if this request is then refused.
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
        // Indexes are 0-based but messages count from 1: in a document of 3 pages, index 3 is
        // reported as page 4.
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
        // Each provider gets an event object of its own, all of them on the same copy.
        PDFExportEvent event(code, copy_);
        provider->PDFProcessEvent(event, pageNum);
    }
}

ErrorCode PDFExport::Run(std::string& message) {
    problems_.clear();
    if (copy_ == nullptr) {
        message = "The export was not prepared.";
        return kFailure;
    }
    const InExportScope scope;
    AtomicFile out;
    // Opened before anything is drawn, so a path that cannot be written fails before the providers
    // hear of the export.
    if (!out.Open(file_.path())) {
        closeCopy();
        message = "Cannot write " + out.error() + ".";
        return kFileWriteErr;
    }
    const auto drawn = unnamedTemporary();
    if (!drawn) {
        closeCopy();
        message = "No temporary file could be made for " + file_.path() + ".";
        return kFileWriteErr;
    }
    // Declared after drawn and so destroyed before it: the surface may still write to that file
    // while it is being closed.
    std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_pdf_surface_create_for_stream(&writeToFile, drawn.get(), 612, 792));
    const PMString title = copy_->document()->GetName();
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_TITLE, title.utf8().c_str());
    cairo_pdf_surface_set_metadata(surface.get(), CAIRO_PDF_METADATA_CREATOR, "Quorvane host");
    const bool extraEvents = testing::faults().exportEventsTwoAndThree;
    ErrorCode err = kSuccess;
    plat::pdf::PlacedPages placed;
    send(PDFExportEvent::kStart, 0);
    {
        PDFRenderer renderer(surface.get(), prefs_, &placed);
        // The page list is taken once and again only after the providers changed something:
        // walking every spread for every page made the export quadratic.
        std::vector<UID> pages;
        // Empty at first, which differs from any value, so the first valid pass reads the page
        // list.
        std::optional<std::pair<std::uint64_t, std::uint64_t>> seen;
        // Draw handlers hear of an export only under the test switch; they are told it is one.
        DrawEventSender drawEvents(copy_, nullptr, DrawOutput::kExport, false);
        if (testing::faults().exportDrawEvents) {
            renderer.setDrawEventSink(&drawEvents);
        }
        for (size_t i = 0; i < pages_.size() && err == kSuccess; ++i) {
            const auto pageNum = static_cast<int32_t>(i);
            // Sent before the page list is checked, so that a change a provider makes for this
            // page counts when it is drawn.
            send(PDFExportEvent::kPage, pageNum);
            const bool valid = copy_->IsValid() && copy_->document() != nullptr;
            // If seen is {3, 0} and a provider processes one command, now is {4, 0} and the list
            // is read again; if neither number moved, it is reused.
            const std::pair<std::uint64_t, std::uint64_t> now{tExportCommands,
                                                              copy_->GetRemovalCount()};
            if (!valid) {
                pages.clear();
                seen.reset();
            } else if (seen != now) {
                pages = copy_->document()->pages();
                seen = now;
            }
            const auto index = static_cast<size_t>(pages_[i]);
            // Prepare checked the indexes against the source, but providers may have removed pages
            // from the copy since. Index 2 with two pages left ends the run with "Page 3 went
            // away".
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
        problems_ = renderer.problems();
    }
    if (extraEvents) {
        send(PDFExportEvent::kBeforeEnd, 0);
    }
    // Sent after a failed page too, so providers that heard the start also hear the end.
    send(PDFExportEvent::kEnd, 0);
    // Finishing writes out the rest of the PDF, so the surface status is read only afterwards. An
    // error from drawing is kept rather than overwritten.
    cairo_surface_finish(surface.get());
    if (err == kSuccess && cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        message = std::string("The PDF could not be written: ") +
                  cairo_status_to_string(cairo_surface_status(surface.get()));
        err = kFileWriteErr;
    }
    surface.reset();
    // Bytes may still sit in the stdio buffer, and a full disk may show only when they are
    // flushed.
    if (err == kSuccess && std::fflush(drawn.get()) != 0) {
        message = "The PDF could not be written to " + file_.path() + ".";
        err = kFileWriteErr;
    }
    if (err == kSuccess) {
        std::string why;
        // With no placed pages the drawn bytes are copied unchanged; otherwise PlacedPages
        // produces the output from them and may explain a failure in why.
        const bool made =
            placed.empty() ? copyInto(drawn.get(), out)
                           : placed.finish(
                                 drawn.get(),
                                 [&out](std::string_view bytes) { return out.Write(bytes); }, why);
        if (!made) {
            message = "The PDF could not be written to " + file_.path() +
                      (why.empty() ? std::string(".") : ": " + why + ".");
            err = kFileWriteErr;
        }
    }
    // Reached without an error only when the whole output was written; after any failure Commit is
    // not called.
    if (err == kSuccess && !out.Commit()) {
        message = "The PDF could not be written: " + out.error() + ".";
        err = kFileWriteErr;
    }
    closeCopy();
    return err;
}

} // namespace host::detail
