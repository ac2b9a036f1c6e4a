#pragma once

#include "host/Geometry.h"
#include "host/IPDFExportPrefs.h"
#include "host/Types.h"

#include <cairo.h>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace plat::pdf {
class PlacedPages;
}

namespace host {
class IDataBase;
class IDocument;
class ILink;
class ISplineItem;
class ISpread;
} // namespace host

namespace host::detail {

class DrawEventSink;

// Draws pages of a document onto a cairo PDF surface, one PDF page per call: spline fills and
// strokes, placed images, and composed text. A placed PDF page is drawn as a marker image that
// `placed` later replaces with the page itself. Layers that are hidden or not printable and
// non-printing items are left out as the preferences say. Files placed more than once are read
// once per renderer; what could not be drawn is named in problems().
class PDFRenderer {
public:
    // Without `placed` (a screen image, which no qpdf step follows) placed PDF pages are left out.
    PDFRenderer(cairo_surface_t* surface, const IPDFExportPrefs& prefs,
                plat::pdf::PlacedPages* placed);
    ~PDFRenderer();
    PDFRenderer(const PDFRenderer&) = delete;
    PDFRenderer& operator=(const PDFRenderer&) = delete;

    // The page (or, with `spread`, the page's whole spread) as the next PDF page, labelled
    // `label`. kInvalidItem when the page is gone.
    ErrorCode drawPage(const IDataBase* db, UID page, bool spread, const std::string& label);
    // One message per link that could not be drawn, naming its file, in the order met.
    const std::vector<std::string>& problems() const { return problems_; }
    // The spread's items onto any kind of surface (a layout view's image), the pasteboard point
    // `origin` at the surface's top left, at `scale` units per point; no PDF page is made.
    void drawSpreadItems(const IDataBase* db, UID spread, PMReal scale, PMPoint origin);
    // Told of each spread and drawn item from now on; null for none. Not owned.
    void setDrawEventSink(DrawEventSink* sink) { sink_ = sink; }

private:
    void drawItem(const IDataBase* db, UID item);
    // The shown layers' items of the spread, back to front, with the sink told of the spread.
    void drawSpreadLayers(const IDataBase* db, const IDocument& doc, const ISpread& s);
    void tellDrawn(UID item);
    void drawSpline(const IDataBase* db, const ISplineItem& spline);
    void drawGraphic(const IDataBase* db, UID content, const ISplineItem& frame);
    void drawText(const IDataBase* db, const ISplineItem& frame);
    void framePath(const ISplineItem& spline, const PMRect& bounds);
    bool setSwatch(const IDataBase* db, UID swatch);
    // From the link's file, or its embedded bytes; cached per file or per embedded link.
    cairo_surface_t* image(const ILink& link);
    // The marker of the link's page, or null when the page cannot be used.
    cairo_surface_t* pdfPage(const ILink& link, int32_t page);
    void problem(const std::string& key, const std::string& message);

    cairo_surface_t* surface_;
    IPDFExportPrefs prefs_;
    cairo_t* cr_ = nullptr;
    PMPoint offset_;      // the spread's place on the pasteboard
    int inlineDepth_ = 0; // frames anchored in frames anchored in text ...
    std::map<std::string, cairo_surface_t*> images_; // null for unreadable files
    plat::pdf::PlacedPages* placed_;                 // not owned; may be null
    std::map<std::uint32_t, cairo_surface_t*> markers_;
    std::map<std::pair<std::string, int32_t>, cairo_surface_t*> pdfPages_; // null when unusable
    std::set<std::string> reported_;
    std::vector<std::string> problems_;
    DrawEventSink* sink_ = nullptr;
};

} // namespace host::detail
