/*
 * Walks a spread's layers from back to front and turns the items into cairo calls, with text taken
 * from the story's composition and anchored frames drawn by entering the item walk again. drawPage
 * and drawSpreadItems set offset_ before they call drawSpreadLayers, because items, text and sink
 * convert between spread and pasteboard coordinates with it. Positions travel in cairo's current
 * transform, so a step that moves it needs a save and restore around it. Images and page markers
 * are cached by link for the renderer's life, failures included, so a bad link is tried and
 * reported once.
 */
#include "export/PDFRenderer.h"

#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentLayer.h"
#include "host/IFrameList.h"
#include "host/IGraphicItem.h"
#include "host/IInlineWrapper.h"
#include "host/ILink.h"
#include "host/IMultiColumnItem.h"
#include "host/IPage.h"
#include "host/ISplineItem.h"
#include "host/ISpread.h"
#include "host/ISpreadLayer.h"
#include "host/ISwatch.h"
#include "host/ITextModel.h"
#include "host/importFiles.h"
#include "model/model.h"
#include "platform/pdf/PlacedPages.h"
#include "text/composer.h"
#include "text/storyLayout.h"
#include "view/DrawEventSink.h"

#include <cairo-pdf.h>
#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace host::detail {

namespace {

// The two stock numbers setSwatch treats specially: kPaper paints white, kNone paints nothing.
constexpr int32_t kPaper = 1;
constexpr int32_t kNone = 0;
// Limits two separate counts: groups inside groups in drawItem, and anchored frames inside
// anchored frames in drawText.
constexpr int kMaxDepth = 64; // groups nest far less deeply in practice

// A hidden layer stays out under both visible choices even if it is printable; only kAll brings it
// in.
bool layerShown(const IDocumentLayer& layer, IPDFExportPrefs::Layers which) {
    switch (which) {
    case IPDFExportPrefs::Layers::kAll:
        return true;
    case IPDFExportPrefs::Layers::kVisible:
        return layer.IsVisible();
    case IPDFExportPrefs::Layers::kVisibleAndPrintable:
        return layer.IsVisible() && layer.IsPrintable();
    }
    // Reached only by a value outside the enum, which hides the layer.
    return false;
}

// A negative amount shrinks: by -2, a side from 0 to 100 becomes 2 to 98.
PMRect inflate(const PMRect& r, PMReal by) {
    return {r.left - by, r.top - by, r.right + by, r.bottom + by};
}

} // namespace

// cairo_create takes its own reference to the surface, so the destructor gives up only that one
// and surface_ stays the caller's to destroy.
PDFRenderer::PDFRenderer(cairo_surface_t* surface, const IPDFExportPrefs& prefs,
                         plat::pdf::PlacedPages* placed)
    : surface_(surface), prefs_(prefs), cr_(cairo_create(surface)), placed_(placed) {}

PDFRenderer::~PDFRenderer() {
    cairo_destroy(cr_);
    for (auto& [path, s] : images_) {
        if (s != nullptr) {
            cairo_surface_destroy(s);
        }
    }
    // The markers are owned here. pdfPages_ holds the same pointers, sometimes several times over,
    // so it must not be freed too.
    for (auto& [id, m] : markers_) {
        cairo_surface_destroy(m);
    }
}

ErrorCode PDFRenderer::drawPage(const IDataBase* db, UID pageUID, bool spread,
                                const std::string& label) {
    const IDocument* doc = db == nullptr ? nullptr : db->document();
    const auto* page = db == nullptr ? nullptr : db->instantiate<IPage>(pageUID);
    // The spread is two steps up: a page's parent is the spread's pages layer, and that layer's
    // parent is the spread.
    const UID spreadUID = page == nullptr ? kInvalidUID : page->hierarchy()->GetParentUID();
    const auto* pagesLayer = db == nullptr ? nullptr : db->instantiate<ISpreadLayer>(spreadUID);
    const auto* s = pagesLayer == nullptr
                        ? nullptr
                        : db->instantiate<ISpread>(pagesLayer->hierarchy()->GetParentUID());
    if (doc == nullptr || s == nullptr) {
        return kInvalidItem;
    }
    // Pasteboard coordinates: composed text is placed in them; items are stored in their
    // spread's, one translation away.
    const PMMatrix toPasteboard = s->GetInnerToPasteboardMatrix();
    const PMRect box = spread ? s->GetPagesBounds(toPasteboard) : page->GetPasteboardBounds();
    offset_ = s->GetPasteboardOffset();
    // The size must be set before anything is drawn on the current PDF page, as cairo does not
    // allow a change after that.
    cairo_pdf_surface_set_size(surface_, box.Width(), box.Height());
    if (prefs_.GetPageLabels() != 0 && !label.empty()) {
        cairo_pdf_surface_set_page_label(surface_, label.c_str());
    }
    cairo_save(cr_);
    // Moves the box's corner to the PDF page's origin: with the box at (100, 50), a point at (110,
    // 60) lands at (10, 10).
    cairo_translate(cr_, -box.left, -box.top);
    cairo_rectangle(cr_, box.left, box.top, box.Width(), box.Height());
    // The whole spread is drawn even for a single page; this clip is what cuts off the facing page
    // and the pasteboard.
    cairo_clip(cr_);
    drawSpreadLayers(db, *doc, *s);
    cairo_restore(cr_);
    cairo_show_page(cr_);
    // Cairo errors stick to the context, so one test here covers every call above. It also means
    // that after a failure later pages fail as well.
    return cairo_status(cr_) == CAIRO_STATUS_SUCCESS ? kSuccess : kFailure;
}

void PDFRenderer::drawItem(const IDataBase* db, UID item) {
    // An explicit stack keeps a damaged, deeply nested group from exhausting the real one.
    struct Entry {
        UID uid;
        int depth;
    };
    std::vector<Entry> todo{{item, 0}};
    while (!todo.empty()) {
        const Entry e = todo.back();
        todo.pop_back();
        const Object* object = db->instantiate(e.uid);
        if (object == nullptr) {
            continue;
        }
        if (const auto* spline = dynamic_cast<const ISplineItem*>(object)) {
            // Skipping a non-printing spline also skips its content and the call to the sink.
            if (!spline->attributes().nonPrinting || prefs_.GetIncludeNonPrinting() != 0) {
                drawSpline(db, *spline);
                // Told after the drawing, so what a handler draws for the item lands on top of it.
                tellDrawn(e.uid);
            }
        } else if (object->GetClass() == kClass::kGroup && e.depth < kMaxDepth) {
            // A group at the depth limit is dropped with its members, and the rest of the walk
            // goes on.
            const auto& members = object->hierarchy()->children();
            // Members draw bottom first: the stack takes them in reverse.
            for (auto it = members.rbegin(); it != members.rend(); ++it) {
                todo.push_back({*it, e.depth + 1});
            }
        }
    }
}

// Leaves the outline as cairo's current path for the caller to fill, clip or stroke at once.
// Starting a new path keeps leftovers of an earlier one out.
void PDFRenderer::framePath(const ISplineItem& spline, const PMRect& r) {
    cairo_new_path(cr_);
    const GraphicAttributes& a = spline.attributes();
    switch (spline.GetPathKind()) {
    case PathKind::kOval:
        // A zero scale would put the cairo context into a lasting error, so a flat oval leaves an
        // empty path instead.
        if (r.Width() > 0 && r.Height() > 0) {
            cairo_save(cr_);
            cairo_translate(cr_, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
            cairo_scale(cr_, r.Width() / 2, r.Height() / 2);
            cairo_arc(cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
            // Restored before the caller strokes: the path keeps its shape, while the line width
            // is not stretched with the oval.
            cairo_restore(cr_);
        }
        return;
    case PathKind::kLine:
        cairo_move_to(cr_, r.left, r.top);
        cairo_line_to(cr_, r.right, r.bottom);
        return;
    case PathKind::kRect:
    case PathKind::kPolygon:
        break;
    }
    // Held to half of each side so that neighbouring corners cannot overlap: a radius of 20 in a
    // frame 30 by 100 becomes min(20, 15, 50) = 15.
    const PMReal radius = a.cornerEffect == kClass::kCornerEffect
                              ? std::min({a.cornerRadius, r.Width() / 2, r.Height() / 2})
                              : 0;
    if (radius <= 0) {
        cairo_rectangle(cr_, r.left, r.top, r.Width(), r.Height());
        return;
    }
    const double pi = std::numbers::pi;
    // With y pointing down, these angles run clockwise from the top right corner. Cairo joins each
    // arc to the one before with a straight side, and closing the path adds the top side.
    cairo_arc(cr_, r.right - radius, r.top + radius, radius, -pi / 2, 0);
    cairo_arc(cr_, r.right - radius, r.bottom - radius, radius, 0, pi / 2);
    cairo_arc(cr_, r.left + radius, r.bottom - radius, radius, pi / 2, pi);
    cairo_arc(cr_, r.left + radius, r.top + radius, radius, pi, 3 * pi / 2);
    cairo_close_path(cr_);
}

// Makes the swatch cairo's source colour. False means there is nothing to paint with: the source
// is left as it was, so the caller must skip its fill or stroke.
bool PDFRenderer::setSwatch(const IDataBase* db, UID swatchUID) {
    const auto* swatch = db->instantiate<ISwatch>(swatchUID);
    if (swatch == nullptr || swatch->GetStockNumber() == kNone) {
        return false;
    }
    if (swatch->GetStockNumber() == kPaper) {
        cairo_set_source_rgb(cr_, 1, 1, 1);
        return true;
    }
    const auto& c = swatch->GetComponents();
    if (swatch->GetColorSpace() == ColorSpace::kRGB && c.size() >= 3) {
        cairo_set_source_rgb(cr_, c[0], c[1], c[2]);
    } else if (c.size() >= 4) {
        // A plain conversion: no colour management in this host.
        const double k = 1 - c[3];
        // For 0, 0.5, 1, 0.2 the black leaves k = 0.8, which gives red 0.8, green 0.4 and blue 0.
        cairo_set_source_rgb(cr_, (1 - c[0]) * k, (1 - c[1]) * k, (1 - c[2]) * k);
    } else {
        return false;
    }
    return true;
}

// Paints in a fixed order, fill, content, stroke, so the content covers the fill and the stroke
// covers the content's edge.
void PDFRenderer::drawSpline(const IDataBase* db, const ISplineItem& spline) {
    const PMRect bounds = spline.GetPathBounds();
    const GraphicAttributes& a = spline.attributes();
    // A line has no inside, so its fill swatch is ignored.
    if (spline.GetPathKind() != PathKind::kLine && setSwatch(db, a.fill)) {
        framePath(spline, bounds);
        cairo_fill(cr_);
    }
    const UID child = spline.hierarchy()->GetChildUID(0);
    // A graphic child decides before the content type does: a frame holding one is not drawn as
    // text.
    if (db->instantiate<IGraphicItem>(child) != nullptr) {
        drawGraphic(db, child, spline);
    } else if (spline.GetContentType() == ContentType::kText) {
        drawText(db, spline);
    }
    if (a.strokeWeight > 0 && setSwatch(db, a.stroke)) {
        PMRect path = bounds;
        if (spline.GetPathKind() != PathKind::kLine) {
            // Cairo centres a stroke on its path. Moving the path by half the weight puts it all
            // on one side: a weight of 4 aligned inside draws along a path 2 inside the bounds and
            // covers 0 to 4.
            if (a.strokeAlignment == PMStrokeAlignment::kStrokeAlignInside) {
                path = inflate(bounds, -a.strokeWeight / 2);
            } else if (a.strokeAlignment == PMStrokeAlignment::kStrokeAlignOutside) {
                path = inflate(bounds, a.strokeWeight / 2);
            }
        }
        framePath(spline, path);
        cairo_set_line_width(cr_, a.strokeWeight);
        cairo_stroke(cr_);
    }
}

// Maps content to the frame in steps: from pixels to native bounds, through the content transform,
// then from the frame's top left corner. Cairo applies the last call first, so the calls stand in
// the opposite order.
void PDFRenderer::drawGraphic(const IDataBase* db, UID contentUID, const ISplineItem& frame) {
    const auto* content = db->instantiate<IGraphicItem>(contentUID);
    const auto* link = db->instantiate<ILink>(content->GetLinkUID());
    if (link == nullptr) {
        return; // nothing to show
    }
    const PMRect native = content->GetNativeBounds();
    const PMMatrix& m = content->GetContentTransform();
    const PMRect fb = frame.GetPathBounds();
    cairo_save(cr_);
    // Clipped before the content transform is added, so the frame's outline is not scaled or
    // turned with the content.
    framePath(frame, fb);
    cairo_clip(cr_);
    cairo_translate(cr_, fb.left, fb.top);
    cairo_matrix_t matrix;
    cairo_matrix_init(&matrix, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_transform(cr_, &matrix);
    if (content->GetClass() == kClass::kImageItem) {
        cairo_surface_t* img = image(*link);
        const int w = img == nullptr ? 0 : cairo_image_surface_get_width(img);
        const int h = img == nullptr ? 0 : cairo_image_surface_get_height(img);
        if (w > 0 && h > 0 && native.Width() > 0 && native.Height() > 0) {
            cairo_translate(cr_, native.left, native.top);
            // One unit of the source surface is one pixel, so 400 pixels across native bounds of
            // 200 give a scale of 0.5.
            cairo_scale(cr_, native.Width() / w, native.Height() / h);
            cairo_set_source_surface(cr_, img, 0, 0);
            cairo_paint(cr_);
        }
    } else if (cairo_surface_t* marker =
                   placed_ == nullptr ? nullptr : pdfPage(*link, content->GetPDFPage())) {
        // The marker fills the page's place; the page replaces it in the finished file.
        if (native.Width() > 0 && native.Height() > 0) {
            cairo_translate(cr_, native.left, native.top);
            cairo_scale(cr_, native.Width() / plat::pdf::PlacedPages::kMarkerWidth,
                        native.Height());
            cairo_set_source_surface(cr_, marker, 0, 0);
            // Nearest filtering asks for the marker's pixels to be shown unblended when they are
            // stretched.
            cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_NEAREST);
            cairo_paint(cr_);
        }
    }
    cairo_restore(cr_);
}

// Draws from the finished composition and does not compose: a story without a composer is left
// out.
void PDFRenderer::drawText(const IDataBase* db, const ISplineItem& frame) {
    const auto* holder = db->instantiate<IMultiColumnItem>(frame.hierarchy()->GetChildUID(0));
    auto* story = holder == nullptr ? nullptr : db->instantiate<ITextModel>(holder->GetStoryUID());
    IFrameList* frames = story == nullptr ? nullptr : story->frameList();
    if (frames == nullptr || !frames->HasComposer()) {
        return;
    }
    // The composition's columns are the frame list's frames; this frame shows some of them.
    std::vector<int32_t> columns;
    for (UID inner : holder->hierarchy()->children()) {
        columns.push_back(frames->GetFrameIndex(inner));
    }
    const auto shown = [&](int32_t column) {
        return std::find(columns.begin(), columns.end(), column) != columns.end();
    };
    const detail::Composition& composition = frames->composition();
    cairo_save(cr_);
    // Undoes the shift made by drawSpreadLayers, since composed lines carry pasteboard positions.
    cairo_translate(cr_, -offset_.x, -offset_.y);
    for (const ComposedLine& line : composition.lines) {
        if (shown(line.column)) {
            drawComposedLine(cr_, line);
        }
    }
    for (const PlacedInline& placed : composition.inlines) {
        const auto* wrapper =
            shown(placed.column) ? db->instantiate<IInlineWrapper>(story->ownedItemAt(placed.index))
                                 : nullptr;
        const UID inlineFrame = wrapper == nullptr ? kInvalidUID : wrapper->GetFrameUID();
        const auto bounds = localBounds(db, inlineFrame);
        // The depth is counted up even when it passes the limit, and the decrement below depends
        // only on bounds, so the two stay paired. The limit also ends the recursion if a story is
        // anchored inside itself.
        if (bounds && ++inlineDepth_ <= kMaxDepth) {
            // An anchored frame keeps its own coordinates; its line says where it sits.
            cairo_save(cr_);
            // With the frame stored at left 20 and its place in the line at 120, the shift is 100.
            cairo_translate(cr_, placed.left - bounds->left, placed.top - bounds->top);
            drawItem(db, inlineFrame);
            cairo_restore(cr_);
        }
        if (bounds) {
            --inlineDepth_;
        }
    }
    cairo_restore(cr_);
    // A story this one frame shows whole is done: its composition, most of an export's memory
    // over thousands of letters, goes now and is made again if the story is drawn again. Not
    // inside an anchored frame, whose story may be one a caller is still drawing.
    if (inlineDepth_ == 0 && frames->FrameCount() == static_cast<int32_t>(columns.size())) {
        ITextModel::Layout& layout = story->layout();
        layout.result = {};
        layout.input = {};
        layout.composed = false;
    }
}

namespace {

// Files by path; embedded bytes by link, which no path can spell (paths hold no NUL).
std::string cacheKey(const ILink& link) {
    // The length is given because the leading NUL would otherwise end the literal: it is the NUL
    // plus nine characters.
    return link.IsEmbedded() ? std::string("\0embedded:", 10) + std::to_string(link.GetUID())
                             : link.GetResourcePath();
}

} // namespace

// The returned surface belongs to images_, so callers must not destroy it.
cairo_surface_t* PDFRenderer::image(const ILink& link) {
    const std::string key = cacheKey(link);
    if (const auto it = images_.find(key); it != images_.end()) {
        return it->second;
    }
    // The entry exists, as null, before the read starts. Map references stay valid, so setting out
    // fills the cache directly.
    cairo_surface_t*& out = images_[key];
    RasterImage raster;
    std::string why;
    const ErrorCode read =
        link.IsEmbedded()
            ? readRasterImageBytes(*link.GetEmbeddedBytes(), link.GetResourcePath(), raster, why)
            : readRasterImage(link.GetResourcePath(), raster, why);
    if (read != kSuccess || raster.width <= 0 || raster.height <= 0) {
        problem(key, link.GetResourcePath() + ": " +
                         (read != kSuccess ? why : std::string("the image is empty")));
        return out = nullptr;
    }
    out = cairo_image_surface_create(raster.hasAlpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                     raster.width, raster.height);
    if (cairo_surface_status(out) != CAIRO_STATUS_SUCCESS) {
        // A failed cairo_image_surface_create still returns an object, which is released here so
        // that the cache holds null.
        cairo_surface_destroy(out);
        problem(key, link.GetResourcePath() + ": the image is too large to draw");
        return out = nullptr;
    }
    // Cairo needs the flush before its pixels are written directly and the mark_dirty afterwards,
    // or it may use stale content.
    cairo_surface_flush(out);
    unsigned char* data = cairo_image_surface_get_data(out);
    const auto stride = static_cast<size_t>(cairo_image_surface_get_stride(out));
    const auto rowBytes = static_cast<size_t>(raster.width) * 4;
    // Copied row by row because the two strides can differ; only width * 4 bytes of each row are
    // pixels.
    for (size_t y = 0; y < static_cast<size_t>(raster.height); ++y) {
        std::memcpy(data + y * stride,
                    raster.pixels.data() + y * static_cast<size_t>(raster.stride), rowBytes);
    }
    cairo_surface_mark_dirty(out);
    if (!raster.jpegStream.empty()) {
        // The PDF embeds the JPEG file as it is instead of recompressing the pixels.
        auto* copy = static_cast<unsigned char*>(g_malloc(raster.jpegStream.size()));
        std::memcpy(copy, raster.jpegStream.data(), raster.jpegStream.size());
        cairo_surface_set_mime_data(out, CAIRO_MIME_TYPE_JPEG, copy,
                                    static_cast<unsigned long>(raster.jpegStream.size()), g_free,
                                    copy);
    }
    return out;
}

// Cached by link and page, so two pages of one file are separate entries. Entries whose pages get
// the same id share one marker surface.
cairo_surface_t* PDFRenderer::pdfPage(const ILink& link, int32_t page) {
    const std::string key = cacheKey(link);
    // Stored as null first: if the page turns out unusable, the entry already says so and later
    // calls return without another attempt.
    const auto [it, added] = pdfPages_.try_emplace({key, page}, nullptr);
    if (!added) {
        return it->second;
    }
    std::string why;
    // Page numbers start at 1; a lower one never reaches placed_ and leaves why empty, so the
    // message below is built here.
    const auto id = page < 1 ? std::nullopt
                             : placed_->add(link.GetResourcePath(), link.GetEmbeddedBytes(),
                                            static_cast<std::size_t>(page), why);
    if (!id) {
        // The NUL keeps path and page apart: without it "a1" with page 2 and "a" with page 12
        // would share a key, and one message would be lost.
        problem(key + std::string(1, '\0') + std::to_string(page),
                why.empty() ? link.GetResourcePath() + ": no page " + std::to_string(page) : why);
        return nullptr;
    }
    cairo_surface_t*& marker = markers_[*id];
    if (marker == nullptr) {
        marker =
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, plat::pdf::PlacedPages::kMarkerWidth, 1);
        cairo_surface_flush(marker);
        const auto pixels = plat::pdf::PlacedPages::marker(*id);
        auto* row = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(marker));
        for (int i = 0; i < plat::pdf::PlacedPages::kMarkerWidth; ++i) {
            const auto at = static_cast<std::size_t>(i) * 3;
            // RGB24 pixels are 32-bit words with red highest: bytes 1, 2, 3 become 0x010203.
            row[i] = (std::uint32_t{pixels[at]} << 16) | (std::uint32_t{pixels[at + 1]} << 8) |
                     pixels[at + 2];
        }
        cairo_surface_mark_dirty(marker);
    }
    return it->second = marker;
}

// Keeps the first message for a key and drops later ones, whatever their text.
void PDFRenderer::problem(const std::string& key, const std::string& message) {
    if (reported_.insert(key).second) {
        problems_.push_back(message);
    }
}

void PDFRenderer::tellDrawn(UID item) {
    if (sink_ == nullptr) {
        return;
    }
    // The save and restore keep a handler's changes to colour, clip or transform out of the
    // drawing that follows.
    cairo_save(cr_);
    // Items are drawn in their spread's coordinates, handlers draw in the pasteboard's; an
    // anchored frame's drawing has its own.
    if (inlineDepth_ == 0) {
        cairo_translate(cr_, -offset_.x, -offset_.y);
    }
    sink_->drewItem(cr_, item);
    cairo_restore(cr_);
}

void PDFRenderer::drawSpreadLayers(const IDataBase* db, const IDocument& doc, const ISpread& s) {
    if (sink_ != nullptr) {
        // Called before the shift below, so the handler starts in pasteboard coordinates; the
        // shift is undone before endSpread for the same reason.
        sink_->beginSpread(cr_, s.GetUID());
    }
    // This shift is still in force on return when there is no sink, so callers wrap the call in a
    // save and restore.
    cairo_translate(cr_, offset_.x, offset_.y);
    const auto& layers = doc.layers();
    // Index 1 is the front layer; the pages layer (index 0) holds no items.
    for (size_t i = layers.size(); i-- > 1;) {
        const auto* layer = db->instantiate<IDocumentLayer>(layers[i]);
        const ISpreadLayer* items = layer == nullptr ? nullptr : s.QueryLayer(layers[i]);
        if (items == nullptr || !layerShown(*layer, prefs_.GetLayers())) {
            continue;
        }
        for (UID item : items->hierarchy()->children()) {
            drawItem(db, item);
        }
    }
    if (sink_ != nullptr) {
        cairo_translate(cr_, -offset_.x, -offset_.y);
        sink_->endSpread(cr_, s.GetUID());
    }
}

void PDFRenderer::drawSpreadItems(const IDataBase* db, UID spreadUID, PMReal scale,
                                  PMPoint origin) {
    const IDocument* doc = db == nullptr ? nullptr : db->document();
    const auto* s = db == nullptr ? nullptr : db->instantiate<ISpread>(spreadUID);
    if (doc == nullptr || s == nullptr) {
        return;
    }
    offset_ = s->GetPasteboardOffset();
    cairo_save(cr_);
    cairo_scale(cr_, scale, scale);
    // A point p lands at (p - origin) * scale: with origin (100, 50) and scale 2, (110, 60) goes
    // to (20, 20).
    cairo_translate(cr_, -origin.x, -origin.y);
    drawSpreadLayers(db, *doc, *s);
    cairo_restore(cr_);
}

} // namespace host::detail
