/*
 * Draws the spread around one page into an image the size of that page at the window's zoom, and
 * saves it as PNG. Control runs from page to layer to spread, then through a size check, the PDF
 * renderer with its draw events, encoding in memory and an atomic file write. Bad indexes and
 * sizes are turned away before anything is allocated.
 */
#include "host/layoutRender.h"

#include "export/PDFRenderer.h"
#include "files/AtomicFile.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IHierarchy.h"
#include "host/IPage.h"
#include "host/ISpreadLayer.h"
#include "host/Window.h"
#include "view/DrawEventSender.h"

#include <cairo.h>

#include <cmath>
#include <memory>

namespace host {

namespace {

struct SurfaceFree {
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};

// Cairo delivers the PNG in several pieces, so each one is appended.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

ErrorCode renderLayoutView(const Window& window, int32_t pageIndex,
                           const std::filesystem::path& png, std::vector<std::string>* trace) {
    IDataBase* db = window.document().GetDataBase();
    const IDocument* doc = db == nullptr || !db->IsValid() ? nullptr : db->document();
    // No database, an invalid one and no document all end as an empty page list, which the range
    // check below reports as kOutOfRange.
    const std::vector<UID> pages = doc == nullptr ? std::vector<UID>{} : doc->pages();
    if (pageIndex < 0 || static_cast<size_t>(pageIndex) >= pages.size()) {
        return kOutOfRange;
    }
    const auto* page = db->instantiate<IPage>(pages[static_cast<size_t>(pageIndex)]);
    const auto* pagesLayer = page == nullptr
                                 ? nullptr
                                 : db->instantiate<ISpreadLayer>(page->hierarchy()->GetParentUID());
    if (pagesLayer == nullptr) {
        return kOutOfRange;
    }
    const UID spread = pagesLayer->hierarchy()->GetParentUID();
    const PMRect box = page->GetPasteboardBounds();
    const double zoom = window.view().GetXScale();
    // Rounded up so that a partly covered last pixel is kept: 595.5 points at zoom 1 give 596
    // pixels.
    const double width = std::ceil(box.Width() * zoom);
    const double height = std::ceil(box.Height() * zoom);
    // The negated ranges also catch NaN. This must precede the casts to int below, which are
    // undefined for values that do not fit.
    if (!std::isfinite(zoom) || zoom <= 0 || !(width >= 1 && width <= kMaxRenderPixels) ||
        !(height >= 1 && height <= kMaxRenderPixels)) {
        return kOutOfRange;
    }
    std::unique_ptr<cairo_surface_t, SurfaceFree> surface(cairo_image_surface_create(
        CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height)));
    if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
        return kFailure;
    }
    // The screen shows every visible layer and the non-printing items too.
    IPDFExportPrefs prefs;
    prefs.SetIncludeNonPrinting(1);
    prefs.SetLayers(IPDFExportPrefs::Layers::kVisible);
    // Declared outside the block below so that it outlives the renderer, which is given its
    // address. It records only when a trace is wanted.
    detail::DrawEventSender events(db, &window.view(), DrawOutput::kScreen, trace != nullptr);
    {
        detail::PDFRenderer renderer(surface.get(), prefs, nullptr);
        cairo_t* cr = cairo_create(surface.get());
        // A new ARGB surface is transparent, so the paper is painted white before any item is
        // drawn.
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        cairo_destroy(cr);
        renderer.setDrawEventSink(&events);
        // The whole spread is drawn while the surface covers one page, hence the page's left top
        // corner as the origin.
        renderer.drawSpreadItems(db, spread, zoom, box.LeftTop());
    }
    cairo_surface_flush(surface.get());
    // Filled before encoding and writing, so the caller has the trace even if the file cannot be
    // saved.
    if (trace != nullptr) {
        *trace = events.recorded();
    }
    std::string bytes;
    if (cairo_surface_write_to_png_stream(surface.get(), &appendBytes, &bytes) !=
        CAIRO_STATUS_SUCCESS) {
        return kFailure;
    }
    detail::AtomicFile out;
    // Commit comes last and is reached only if all bytes were written.
    if (!out.Open(png.string()) || !out.Write(bytes) || !out.Commit()) {
        return kFileWriteErr;
    }
    return kSuccess;
}

} // namespace host
