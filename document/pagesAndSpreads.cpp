/*
 * Turns page and spread indexes into UIDs or references and reads geometry from the objects they
 * lead to. Page lookups by index meet in pageUIDForDoc, so its handling of negative and too large
 * indexes carries over to rectangles and margins. Spread lookups check their own range and have no
 * shorthand for the last one. Nothing is kept between calls, so the functions can be called in any
 * order.
 */
#include "document/pagesAndSpreads.h"

#include "document/detail/documentRefs.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IPage.h"
#include "host/ISpread.h"
#include "host/IWorkspace.h"

namespace qv {

using host::IDataBase;
using host::IDocument;
using host::PMRect;
using host::UID;
using host::UIDRef;

namespace {

// An inch is 25.4 mm or 72 points, so 72 points become 25.4 mm.
constexpr double kMMPerPoint = 25.4 / 72.0;

// Passes doc through only while its database exists and is open. Callers that get a non-null
// result may use doc and its database without further tests.
const IDocument* liveDoc(const IDocument* doc) {
    return doc == nullptr || doc->GetDataBase() == nullptr || !doc->GetDataBase()->IsValid()
               ? nullptr
               : doc;
}

// Negative indexes reach the last page here too. A non-null result also means that doc is live.
const host::IPage* pageAt(IDocument* doc, int index) {
    const UID uid = pageUIDForDoc(doc, index);
    return uid == host::kInvalidUID ? nullptr : doc->GetDataBase()->instantiate<host::IPage>(uid);
}

} // namespace

UID pageUIDForDoc(const UIDRef& doc, int index) {
    return pageUIDForDoc(detail::documentOf(doc), index);
}

UID pageUIDForDoc(IDocument* doc, int index) {
    if (liveDoc(doc) == nullptr) {
        return host::kInvalidUID;
    }
    const std::vector<UID> pages = doc->pages();
    if (pages.empty()) {
        return host::kInvalidUID;
    }
    // The empty test above must stay ahead of this, since back() on an empty vector is undefined.
    // With three pages, -1 and -5 both give the third page, while index 3 gives kInvalidUID.
    if (index < 0) {
        return pages.back();
    }
    return static_cast<size_t>(index) < pages.size() ? pages[static_cast<size_t>(index)]
                                                     : host::kInvalidUID;
}

// The reverse of pageUIDForDoc for indexes from 0 up, found by a linear search.
int pageIndexForDoc(IDocument* doc, UID page) {
    if (liveDoc(doc) == nullptr) {
        return -1;
    }
    const std::vector<UID> pages = doc->pages();
    for (size_t i = 0; i < pages.size(); ++i) {
        if (pages[i] == page) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int pgNumForPageUID(IDocument* doc, const UID& page) {
    return pageIndexForDoc(doc, page);
}

PMRect pageRectForDoc(IDocument* doc, int index, bool mm) {
    const host::IPage* page = pageAt(doc, index);
    if (page == nullptr) {
        return {};
    }
    const PMRect r = page->GetPasteboardBounds();
    return mm ? PMRect{r.left * kMMPerPoint, r.top * kMMPerPoint, r.right * kMMPerPoint,
                       r.bottom * kMMPerPoint}
              : r;
}

PMRect marginsForPage(const UIDRef& page) {
    IDataBase* db = page.GetDataBase();
    const auto* p =
        db == nullptr || !db->IsValid() ? nullptr : db->instantiate<host::IPage>(page.GetUID());
    return p == nullptr ? PMRect{} : p->GetMargins();
}

PMRect marginsForDoc(IDocument* doc, int index) {
    const UID uid = pageUIDForDoc(doc, index);
    // A valid uid proves that doc is not null and its database is open, so the database can be
    // read here untested.
    return uid == host::kInvalidUID ? PMRect{} : marginsForPage(UIDRef(doc->GetDataBase(), uid));
}

PMRect pageRectForDocWithoutMargins(IDocument* doc, int index) {
    if (pageAt(doc, index) == nullptr) {
        return {};
    }
    const PMRect r = pageRectForDoc(doc, index, false);
    const PMRect m = marginsForDoc(doc, index);
    // Margins are insets, so they are added at left and top and subtracted at right and bottom. A
    // page 0, 0, 612, 792 with margins of 36 gives 36, 36, 576, 756.
    return {r.left + m.left, r.top + m.top, r.right - m.right, r.bottom - m.bottom};
}

PMRect pageRectForDocWithoutMargins(const UIDRef& doc, int index) {
    return pageRectForDocWithoutMargins(detail::documentOf(doc), index);
}

int pageCntForSpread(const UIDRef& doc, int index) {
    const IDocument* d = detail::documentOf(doc);
    if (d == nullptr || index < 0 || static_cast<size_t>(index) >= d->spreads().size()) {
        return 0;
    }
    const auto* spread =
        doc.GetDataBase()->instantiate<host::ISpread>(d->spreads()[static_cast<size_t>(index)]);
    return spread == nullptr ? 0 : spread->GetNumPages();
}

int spreadNumForSpread(const UIDRef& spread) {
    // The document is found through the spread's own database, so the result is a position in that
    // document's spread list.
    const IDocument* d = detail::documentOf(spread.GetDataBase());
    if (d == nullptr) {
        return -1;
    }
    const std::vector<UID>& spreads = d->spreads();
    for (size_t i = 0; i < spreads.size(); ++i) {
        if (spreads[i] == spread.GetUID()) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

UIDRef spreadRefForDoc(IDocument* doc, int index) {
    // liveDoc has to be tested first, because the range test already reads doc->spreads().
    if (liveDoc(doc) == nullptr || index < 0 ||
        static_cast<size_t>(index) >= doc->spreads().size()) {
        return UIDRef::gNull;
    }
    return UIDRef(doc->GetDataBase(), doc->spreads()[static_cast<size_t>(index)]);
}

PMRect getPagesBounds(host::ISpread* spread) {
    // This is the identity matrix, so the bounds are asked for without scaling, rotation or
    // offset.
    return spread == nullptr ? PMRect{} : spread->GetPagesBounds(host::PMMatrix{1, 0, 0, 1, 0, 0});
}

std::vector<float> getColWidthsForPage(IDataBase* db, UID page) {
    std::vector<float> out;
    const auto* p = db == nullptr || !db->IsValid() ? nullptr : db->instantiate<host::IPage>(page);
    if (p == nullptr) {
        return out;
    }
    const std::vector<host::PMReal>& columns = p->GetColumns();
    // Column edges are stored as left, right pairs, so the odd entries are right edges: 36, 200,
    // 212, 376 gives 200 and 376. These are positions, not widths.
    for (size_t i = 1; i < columns.size(); i += 2) {
        out.push_back(static_cast<float>(columns[i]));
    }
    return out;
}

double baselineStartForDoc(IDocument* doc) {
    const host::IWorkspace* workspace = liveDoc(doc) == nullptr ? nullptr : doc->workspace();
    return workspace == nullptr ? 0.0 : workspace->GetBaselineStart();
}

} // namespace qv
