#pragma once

#include "host/Geometry.h"
#include "host/UIDRef.h"

#include <vector>

namespace host {
class IDataBase;
class IDocument;
class ISpread;
} // namespace host

// Pages and spreads by number: 0-based indexes into the document's page and spread lists.
// Rectangles are left, top, right, bottom in pasteboard coordinates, points unless `mm`. A
// missing document, list or object gives the empty value (0, -1, gNull, a zero rectangle).
namespace qv {

// A negative index means the last page; an index at or beyond the count gives 0.
host::UID pageUIDForDoc(const host::UIDRef& doc, int index);
host::UID pageUIDForDoc(host::IDocument* doc, int index);
int pageIndexForDoc(host::IDocument* doc, host::UID page);
int pgNumForPageUID(host::IDocument* doc, const host::UID& page);
host::PMRect pageRectForDoc(host::IDocument* doc, int index, bool mm);
// Insets left, top, right, bottom in points.
host::PMRect marginsForPage(const host::UIDRef& page);
host::PMRect marginsForDoc(host::IDocument* doc, int index);
host::PMRect pageRectForDocWithoutMargins(host::IDocument* doc, int index);
host::PMRect pageRectForDocWithoutMargins(const host::UIDRef& doc, int index);
int pageCntForSpread(const host::UIDRef& doc, int index);
int spreadNumForSpread(const host::UIDRef& spread);
host::UIDRef spreadRefForDoc(host::IDocument* doc, int index);
host::PMRect getPagesBounds(host::ISpread* spread);
// The right edge of each column, in order.
std::vector<float> getColWidthsForPage(host::IDataBase* db, host::UID page);
double baselineStartForDoc(host::IDocument* doc);

} // namespace qv
