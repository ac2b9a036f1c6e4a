// qvtool walk DOCUMENT WALK [ARG] [--front]: runs one walk over the document and prints one
// JSON line per callback ({"uid":...} and what the walk hands over with it), then
// {"result":true|false}. WALK: boxes, boxes2, printable, spread N, stories, anchored, links,
// layers, spread-layers N, pages, fonts, doc-layer NAME. With --front the document is opened with a
// window and the walk is given the empty reference, so the walks that fall back to the front
// document take it.

#include "Verb.h"

#include "document/MyDoc.h"
#include "document/documents.h"
#include "document/enumerations.h"
#include "document/frameLibrary.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentLayer.h"
#include "host/IFont.h"
#include "host/ISpread.h"
#include "host/ISpreadLayer.h"
#include "host/ITextModel.h"
#include "host/IUsedFontList.h"
#include "host/UIDList.h"

#include <charconv>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace {

using json = nlohmann::ordered_json;
using host::UIDRef;

// dump() without an indent gives compact text and escapes line breaks inside strings, so each
// record stays on one output line.
void emit(const json& line) {
    const std::string text = line.dump() + "\n";
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// A missing text becomes JSON null, which keeps it apart from an empty string, printed as "".
json text(const qv::Text& t) {
    return t ? json(*t) : json(nullptr);
}

// The whole argument must be a decimal int: "12x", "+3", " 3" and an empty string are rejected, as
// is a number too large for int, while "-1" passes.
int integer(const std::string& arg) {
    int value = 0;
    const auto [end, ec] = std::from_chars(arg.data(), arg.data() + arg.size(), value);
    if (ec != std::errc() || end != arg.data() + arg.size()) {
        throw VerbError{"not a number: " + arg};
    }
    return value;
}

// Returns true whatever it prints, as the other printing callbacks do, so a false in the final
// result line comes from the walk and not from them.
bool box(const UIDRef& item, void*) {
    emit(json{{"uid", item.GetUID()}});
    return true;
}

// A link for which pathForLink gives no text is still printed, with a null path.
bool link(const UIDRef& item, void*) {
    emit(json{{"uid", item.GetUID()}, {"path", text(qv::pathForLink(item, nullptr, false))}});
    return true;
}

bool story(host::ITextModel* model, void*) {
    emit(json{{"uid", model->GetUID()}});
    return true;
}

bool anchored(const UIDRef& item, const UIDRef& owner, int32_t index, void*) {
    emit(json{{"uid", item.GetUID()}, {"story", owner.GetUID()}, {"textIndex", index}});
    return true;
}

// Callback for the outer story walk: it runs a second walk over the anchored items of that story
// and hands its result back. The story gets no line of its own; its items name their owner under
// "story".
bool anchoredInStory(host::ITextModel* model, void*) {
    return qv::EnumAnchoredBoxes(model->GetRef(), anchored, nullptr);
}

bool layer(host::IDocumentLayer* l, const qv::Text& name, void*) {
    emit(json{{"uid", l->GetUID()}, {"layer", text(name)}});
    return true;
}

// The layer pointer may be null; the line is then printed with uid 0 and whatever name came with
// it.
bool spreadLayer(host::ISpread*, host::ISpreadLayer* l, const qv::Text& name, void*) {
    emit(json{{"uid", l == nullptr ? 0 : l->GetUID()}, {"layer", text(name)}});
    return true;
}

bool font(host::IDataBase*, host::IUsedFontList* list, host::UID uid, void*) {
    const host::IFont* f = list->GetFont(uid);
    emit(json{{"uid", uid}, {"family", f->GetFamily()}, {"style", f->GetStyle()}});
    return true;
}

// The bounds are listed as left, top, right, bottom. The callback receives only the rectangle, so
// page lines carry no uid.
bool page(const host::PMRect& r, void*) {
    emit(json{{"bounds", json::array({r.left, r.top, r.right, r.bottom})}});
    return true;
}

// A walk per spread, in spread order; false at the first walk that says so.
bool perSpread(const UIDRef& doc, bool (*walk)(host::ISpread*, qv::BoxCallback, void*)) {
    // A UID that yields no ISpread is skipped and does not make the result false. A document
    // without spreads gives true.
    for (host::UID uid : qv::MyDoc(doc).spreadList().uids()) {
        auto* spread = doc.GetDataBase()->instantiate<host::ISpread>(uid);
        if (spread != nullptr && !walk(spread, box, nullptr)) {
            return false;
        }
    }
    return true;
}

int runWalk(std::span<const std::string> args) {
    std::vector<std::string> rest(args.begin(), args.end());
    // The flag counts only as the last argument. In "walk D --front boxes" it is taken as the
    // walk's name, and the argument check below rejects the call.
    const bool front = !rest.empty() && rest.back() == "--front";
    if (front) {
        rest.pop_back();
    }
    if (rest.size() < 2 || rest.size() > 3) {
        throw VerbError{"usage: walk DOCUMENT WALK [ARG] [--front]"};
    }
    const std::string& kind = rest[1];
    const bool needsArg = kind == "spread" || kind == "spread-layers" || kind == "doc-layer";
    // An unknown walk name counts as taking no argument: "walk D foo 1" is refused here, before
    // the document is opened, while "walk D foo" goes on to the last branch below.
    if (needsArg != (rest.size() == 3)) {
        throw VerbError{"walk " + kind + (needsArg ? " needs an argument" : " takes no argument")};
    }
    const UIDRef doc = qv::openDoc2(rest[0], front);
    if (doc.GetDataBase() == nullptr) {
        throw VerbError{"cannot open document " + rest[0]};
    }
    // Only the walks called with this reference, and fonts with its null pointer, are left to find
    // the front document. boxes2, printable, spread-layers, pages and doc-layer use doc itself, so
    // for them --front changes only how the document is opened.
    const UIDRef given = front ? UIDRef::gNull : doc;
    const qv::MyDoc myDoc(doc);
    bool result = false;
    if (kind == "boxes") {
        result = qv::EnumBoxes(given, box, nullptr);
    } else if (kind == "boxes2") {
        result = perSpread(doc, qv::EnumSpread2);
    } else if (kind == "printable") {
        result = perSpread(doc, qv::EnumSpreadPrintable);
    } else if (kind == "spread") {
        result = qv::EnumBoxes(given, integer(rest[2]), box, nullptr);
    } else if (kind == "stories") {
        result = qv::EnumStories(given, story, nullptr);
    } else if (kind == "anchored") {
        result = qv::EnumStories(given, anchoredInStory, nullptr);
    } else if (kind == "links") {
        result = qv::EnumLinks(given, link, nullptr);
    } else if (kind == "layers") {
        result = qv::EnumDocLayers(given, layer, nullptr);
    } else if (kind == "spread-layers") {
        result = myDoc.enumSpreadLayers(integer(rest[2]), spreadLayer, nullptr);
    } else if (kind == "pages") {
        result = myDoc.enumPages(page, nullptr);
    } else if (kind == "fonts") {
        // This walk takes a document pointer and not a reference, so null stands in for the empty
        // reference.
        result = qv::EnumFonts(front ? nullptr : doc.GetDataBase()->document(), font, nullptr);
    } else if (kind == "doc-layer") {
        result = myDoc.enumDocLayer(rest[2], box, nullptr);
    } else {
        // The throw skips the close at the end of the function, so the document is closed here
        // first.
        qv::closeDoc2(doc, false);
        throw VerbError{"unknown walk " + kind};
    }
    // Printed after the callbacks' lines, so it ends the output. A false result shows only in this
    // line; the exit code is still 0.
    emit(json{{"result", result}});
    qv::closeDoc2(doc, false);
    return 0;
}

const VerbRegistrar kWalk{{"walk",
                           "walk DOCUMENT WALK [ARG] [--front]  run one walk (boxes, boxes2, "
                           "printable, spread N, stories, anchored, links, layers, spread-layers "
                           "N, pages, fonts, doc-layer NAME) and print one JSON line per callback",
                           runWalk}};

} // namespace
