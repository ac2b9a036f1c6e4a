// qvtool items DOCUMENT [--mm]: every page item of a document (spread by spread, layer by
// layer, group members, placed content and anchored frames after their owners) with the
// answers of the page-item questions, as JSON. Bounds in millimetres with --mm. The document
// file is never written.

#include "Verb.h"

#include "document/MyFrame.h"
#include "document/frameLibrary.h"
#include "document/pageItems.h"
#include "host/Application.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IInlineWrapper.h"
#include "host/ISpread.h"
#include "host/ITextModel.h"
#include "host/IWaxStrand.h"
#include "platform/core/utf.h"

#include <cstdio>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

namespace {

using json = nlohmann::ordered_json;
using host::UIDRef;

// Groups and anchored frames nested deeper than this are not walked.
constexpr int kMaxDepth = 64;

// Keeps a missing text apart from an empty one: the first becomes null, the second "".
json text(const qv::Text& t) {
    return t ? json(*t) : json(nullptr);
}

// Four edges in the order left, top, right, bottom, not a position and a size. The numbers are
// passed on in the unit the caller asked for.
json rect(const host::PMRect& r) {
    return json::array({r.left, r.top, r.right, r.bottom});
}

json uidList(const host::UIDList& list) {
    return json(list.uids());
}

// Decides only what is printed. Walker still goes into the children of the classes left out here,
// so their contents appear without them.
bool listed(host::ClassID c) {
    return c != host::kClass::kMultiColumnItem && c != host::kClass::kFrameItem &&
           c != host::kClass::kInlineWrapper;
}

// The item must exist in its database: the labels are read through the instantiated object without
// a null test. Walker::item makes sure of that before it calls this.
json describe(const UIDRef& item, bool mm) {
    json o;
    o["uid"] = item.GetUID();
    o["class"] = item.GetDataBase()->GetClass(item.GetUID());
    // Hierarchy and text flow.
    o["parent"] = qv::getParentRef(item).GetUID();
    o["child"] = qv::getChildRef(item).GetUID();
    // Filled in by storyForFrame through references. The -1 stands until that call sets a range.
    int start = -1;
    int end = -1;
    const UIDRef story = qv::storyForFrame(item, start, end);
    o["story"] = story.GetUID();
    // The keys in this block are left out altogether for an item without a story; they are not
    // printed as null.
    if (story != UIDRef::gNull) {
        o["textRange"] = json::array({start, end});
        o["storyFrames"] = uidList(qv::frameListForStory(story));
        o["firstFrame"] = qv::firstFrameForStory(story).GetUID();
        o["lastFrame"] = qv::lastFrameForStory(story).GetUID();
        auto* model = item.GetDataBase()->instantiate<host::ITextModel>(story.GetUID());
        o["frameForIndex0"] = qv::frameForTextModel(model, 0).GetUID();
        o["textInsetForStory"] = qv::textInsetForStory(story);
        const host::IWaxStrand strand(story);
        float height = 0;
        // A negative start cannot be used as a text index, so index 0 is asked for instead. The
        // call also writes the line height, which is why height is printed after it.
        o["yPos0"] = qv::getYPos(&strand, start < 0 ? 0 : start, &height);
        o["lineHeight0"] = height;
    }
    // Kind.
    o["isTextFrame"] = qv::isTextFrame(item);
    o["isGraphicFrame"] = qv::isGraphicFrame(item);
    o["isGroupFrame"] = qv::isGroupFrame(item);
    o["isGraphic"] = qv::isGraphic(item);
    o["isInlineFrame"] = qv::isInlineFrame(item);
    o["isLineFrame"] = qv::isLineFrame(item);
    o["isValidFrame"] = qv::isValidFrame(item);
    // Location.
    o["spreadLayer"] = qv::spreadLayerUIDForFrame(item);
    o["docLayer"] = qv::docLayerUIDForFrame(item);
    o["layer"] = qv::layerUIDForFrame(item);
    o["layerName"] = text(qv::layerNameForFrame(item, nullptr));
    o["page"] = qv::pageUIDForFrame(item);
    o["spread"] = qv::spreadUIDForFrame(item);
    // Bounds.
    o["bounds"] = rect(qv::boundsForFrame(item, mm));
    o["strokeBounds"] = rect(qv::strokeBoundsForFrame(item, mm));
    // This call takes no mm flag, so --mm does not reach it. It gives x, y, width and height,
    // unlike the edges printed for bounds.
    const qv::MyRect my = qv::myRectForFrame(item);
    o["myRect"] = json::array({my.x, my.y, my.w, my.h});
    o["printing"] = qv::frameIsPrinting(item);
    // The frame's own questions.
    qv::MyFrame frame(item);
    o["children"] = uidList(frame.children());
    o["path"] = text(frame.getPath(false));
    o["childPath"] = text(frame.getPath(true));
    o["fillColorName"] = text(frame.fillColorName());
    o["fillColor"] = frame.fillColor();
    o["columns"] = qv::numberOfColumnsForFrame(item);
    // Links, colours, strokes, text frames.
    const UIDRef link = qv::linkForFrame(item);
    o["link"] = link.GetUID();
    if (link != UIDRef::gNull) {
        // Starts as missing, so that is what gets printed if pathForLink leaves the state alone.
        // The call has to come before linkState is read.
        host::ILink::ResourceModificationState state = host::ILink::kResourceMissing;
        o["linkPath"] = text(qv::pathForLink(link, &state, false));
        o["linkState"] = static_cast<int>(state);
        o["linkFrame"] = qv::frameForLink(link, true).GetUID();
        o["missingLink"] = qv::isMissingLink(link);
        o["modifiedLink"] = qv::isModifiedLink(link);
    }
    o["pathForFrame"] = text(qv::pathForFrame(item, false));
    o["fillColorNameForFrame"] = text(qv::fillColorNameForFrame(item));
    o["strokeColorName"] = text(qv::strokeColorNameForFrame(item));
    o["strokeWidth"] = qv::getStrokeWidth(item);
    o["cornerRadius"] = qv::cornerRadiusForFrame(item);
    o["textInset"] = rect(qv::textInsetRectForFrame(item));
    o["textInsetForFrame"] = qv::textInsetForFrame(item);
    json labels = json::object();
    for (const auto& [key, value] : item.GetDataBase()->instantiate(item.GetUID())->labels()) {
        labels[key] = plat::toUtf8(value);
    }
    o["labels"] = std::move(labels);
    return o;
}

// Walks the items depth first and collects one JSON entry for each listed item. One Walker serves
// the whole document, so an item reached by several ways is still printed once, at the place where
// it was first met.
class Walker {
public:
    Walker(host::IDataBase* db, bool mm) : db_(db), mm_(mm) {}

    void item(host::UID uid, int depth) {
        const host::Object* object = db_->instantiate(uid);
        // The order of the tests matters: an item refused for its depth is not yet marked as seen,
        // so a shorter way can still reach it. The insert fails for an item met before, which also
        // ends any cycle.
        if (object == nullptr || depth > kMaxDepth || !seen_.insert(uid).second) {
            return;
        }
        // The entry is added before the children are walked, so an owner comes before its contents
        // in the output.
        if (listed(object->GetClass())) {
            out_.push_back(describe(UIDRef(db_, uid), mm_));
        }
        if (const host::IHierarchy* h = object->hierarchy()) {
            for (host::UID child : h->children()) {
                item(child, depth + 1);
            }
        }
        // Frames anchored in the text the frame shows.
        const UIDRef story = qv::storyForFrame(UIDRef(db_, uid));
        const auto* model = db_->instantiate<host::ITextModel>(story.GetUID());
        if (model != nullptr && object->GetClass() == host::kClass::kSplineItem) {
            for (const host::OwnedItemEntry& entry : model->ownedItems()) {
                item(entry.item, depth + 1);
            }
        }
    }

    // Moves the collected array out, so it is meant to be called once, after the last item().
    json take() { return std::move(out_); }

private:
    host::IDataBase* db_;
    bool mm_;
    // Shared by all spreads and layers of the run, not reset for each.
    std::set<host::UID> seen_;
    json out_ = json::array();
};

int runItems(std::span<const std::string> args) {
    // The flag is accepted only after the document: "items --mm DOCUMENT" gives the usage error.
    if (args.empty() || args.size() > 2 || (args.size() == 2 && args[1] != "--mm")) {
        throw VerbError{"usage: items DOCUMENT [--mm]"};
    }
    const bool mm = args.size() == 2;
    host::UIDRef doc;
    const host::ErrorCode opened = host::GetApplication().documentCommands().Open(
        doc, host::IDFile(args[0]), host::K2::kSuppressUI, 0, 0, false);
    if (opened != host::kSuccess || doc.GetDataBase() == nullptr) {
        throw VerbError{"cannot open document " + args[0] + " (error " + std::to_string(opened) +
                        ")"};
    }
    host::IDataBase* db = doc.GetDataBase();
    Walker walker(db, mm);
    for (host::UID spreadUID : db->document()->spreads()) {
        const auto* spread = db->instantiate<host::ISpread>(spreadUID);
        if (spread == nullptr) {
            continue;
        }
        for (host::UID layer : db->document()->layers()) {
            // A document layer is not itself the parent of items: each spread has its own layer
            // for it, found through GetLayerUID. A spread without one is skipped.
            const auto* spreadLayer = db->instantiate(spread->GetLayerUID(layer));
            if (spreadLayer == nullptr || layer == db->document()->layers().front()) {
                continue; // the pages layer holds pages, not items
            }
            for (host::UID child : spreadLayer->hierarchy()->children()) {
                walker.item(child, 0);
            }
        }
    }
    json out;
    out["document"] = args[0];
    out["units"] = mm ? "mm" : "pt";
    out["items"] = walker.take();
    // The walker works on the document's database, so the walk has to be complete by now. What is
    // printed below is already held in JSON values.
    host::GetApplication().documentCommands().Close(doc);
    const std::string dumped = out.dump(2) + "\n";
    std::fwrite(dumped.data(), 1, dumped.size(), stdout);
    return 0;
}

const VerbRegistrar kItems{{"items",
                            "items DOCUMENT [--mm]  print every page item with the answers of the "
                            "page-item questions as JSON",
                            runItems}};

} // namespace
