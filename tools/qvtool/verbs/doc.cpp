// qvtool doc DOCUMENT: the document's path, name, page and spread counts, baseline start and
// its pages (rectangle in points and millimetres, without margins, margins, column right edges
// and the page count of the page's spread) as JSON. The file is never written.

#include "Verb.h"

#include "document/MyDoc.h"
#include "document/documents.h"
#include "document/pagesAndSpreads.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using json = nlohmann::ordered_json;
using host::UIDRef;

// The four numbers are edges, not an origin and a size: [10, 20, 110, 70] is 100 wide and 50 high.
json rect(const host::PMRect& r) {
    return json::array({r.left, r.top, r.right, r.bottom});
}

// An absent text becomes JSON null, which keeps it distinct from an empty string.
json text(const qv::Text& t) {
    return t ? json(*t) : json(nullptr);
}

int runDoc(std::span<const std::string> args) {
    if (args.size() != 1) {
        throw VerbError{"usage: doc DOCUMENT"};
    }
    const UIDRef ref = qv::openDoc2(args[0], false);
    if (ref.GetDataBase() == nullptr) {
        throw VerbError{"cannot open document " + args[0]};
    }
    host::IDocument* doc = ref.GetDataBase()->document();
    const qv::MyDoc myDoc(ref);
    // ordered_json keeps the order of insertion, so the assignments below fix the order of the
    // printed fields.
    json out;
    out["path"] = text(myDoc.getPath(false));
    out["name"] = text(myDoc.getName(true));
    out["pageCount"] = qv::pageCntForDoc(ref);
    out["spreadCount"] = qv::spreadCntForDoc(ref);
    out["baselineStart"] = qv::baselineStartForDoc(doc);
    json pages = json::array();
    // Page indexes start at 0, and the same i goes to getPageRef and to the rectangle and margin
    // calls, so all fields of an entry describe one page.
    for (int i = 0; i < myDoc.getNumPages(); ++i) {
        UIDRef spread;
        int inSpread = -1;
        const UIDRef page = myDoc.getPageRef(i, &spread, &inSpread);
        json p;
        p["uid"] = page.GetUID();
        p["rect"] = rect(qv::pageRectForDoc(doc, i, false));
        p["rectMM"] = rect(qv::pageRectForDoc(doc, i, true));
        p["withoutMargins"] = rect(qv::pageRectForDocWithoutMargins(doc, i));
        p["margins"] = rect(qv::marginsForDoc(doc, i));
        p["columns"] = qv::getColWidthsForPage(ref.GetDataBase(), page.GetUID());
        // getPageRef has filled spread by now. Its number leads to the page count, so both pages
        // of a two-page spread report 2.
        p["spreadPageCount"] = qv::pageCntForSpread(ref, qv::spreadNumForSpread(spread));
        pages.push_back(std::move(p));
    }
    out["pages"] = std::move(pages);
    // Closed only after the last query, since ref, doc and myDoc all refer to the open document.
    // The JSON holds its own values and can be printed afterwards.
    qv::closeDoc2(ref, false);
    const std::string dumped = out.dump(2) + "\n";
    std::fwrite(dumped.data(), 1, dumped.size(), stdout);
    return 0;
}

const VerbRegistrar kDoc{{"doc",
                          "doc DOCUMENT  print the document's path, name, counts, baseline start "
                          "and pages as JSON",
                          runDoc}};

} // namespace
