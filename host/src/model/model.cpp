/*
 * Builds and edits the layout tree, whose objects live in the database and name each other by UID.
 * Tree changes go through attach and detach, which keep a parent's child list and the child's
 * parent UID in step; copying and deleting walk whole subtrees and carry stories and links along.
 * A new document is put together from the same calls, layers before spreads, because a spread
 * takes its layers from the document's list. Geometry is stored in few places: spline frames hold
 * bounds in spread coordinates, placed graphics hold a transform relative to their frame, and
 * localBounds works out the rest from parents or members.
 */
#include "model/model.h"

#include "text/storyModel.h"

#include "host/IDocument.h"
#include "host/IDocumentLayer.h"
#include "host/IFrameItem.h"
#include "host/IGraphicItem.h"
#include "host/IGroupItem.h"
#include "host/IInlineWrapper.h"
#include "host/ILanguage.h"
#include "host/ILanguageList.h"
#include "host/ILink.h"
#include "host/IMultiColumnItem.h"
#include "host/IPage.h"
#include "host/ISplineItem.h"
#include "host/ISpread.h"
#include "host/ISpreadLayer.h"
#include "host/IStrokeType.h"
#include "host/IStyle.h"
#include "host/ISwatch.h"
#include "host/ITextModel.h"
#include "host/IUsedFontList.h"
#include "host/IWorkspace.h"

#include <algorithm>

namespace host::detail {

namespace {

// Room between spreads stacked on the pasteboard.
constexpr PMReal kSpreadGap = 36;

void eraseUID(std::vector<UID>& list, UID uid) {
    list.erase(std::remove(list.begin(), list.end(), uid), list.end());
}

PMRect unite(const PMRect& a, const PMRect& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

PMRect translate(const PMRect& r, PMPoint d) {
    return {r.left + d.x, r.top + d.y, r.right + d.x, r.bottom + d.y};
}

// Works from the leaves up, so children are gone before their parent. It leaves the child list of
// uid's own parent alone, which is why deletePageItem detaches the item first.
void removeSubtree(IDataBase* db, UID uid) {
    Object* object = db->instantiate(uid);
    if (object == nullptr) {
        return;
    }
    if (const IHierarchy* h = object->hierarchy()) {
        // A copy of the list, so that the walk doesn't depend on the object while its subtree is
        // being taken apart.
        const std::vector<UID> children = h->children();
        for (UID child : children) {
            removeSubtree(db, child);
        }
    }
    IDocument* doc = db->document();
    if (dynamic_cast<IMultiColumnItem*>(object) != nullptr) {
        // Has to come before db->remove, while the holder can still be found by its UID.
        unthreadHolder(db, uid);
    }
    if (const auto* graphic = dynamic_cast<IGraphicItem*>(object)) {
        const UID link = graphic->GetLinkUID();
        if (link != kInvalidUID) {
            if (doc != nullptr) {
                // The link's UID is dropped from the document's list too, or the list would name
                // an object that is no longer in the database.
                eraseUID(doc->links(), link);
            }
            db->remove(link);
        }
    }
    db->remove(uid);
}

// Splits the holder's area into equal columns with a gutter between neighbours. An area 300 wide
// with 3 columns and a gutter of 12 gives a width of (300 - 24) / 3 = 92, so index 1 runs from 104
// to 196 when the area starts at 0. Gutters wider than the area give columns of width 0, and a
// column count below 1 is taken as 1.
PMRect columnRect(const IDataBase* db, const IMultiColumnItem& holder, int32_t index) {
    const auto area = localBounds(db, holder.GetUID()).value_or(PMRect{});
    const int32_t columns = std::max(holder.GetColumnCount(), 1);
    const PMReal width =
        std::max<PMReal>(0, (area.Width() - holder.GetGutter() * (columns - 1)) / columns);
    const PMReal left = area.left + index * (width + holder.GetGutter());
    return {left, area.top, left + width, area.bottom};
}

} // namespace

// Detaching first keeps the child out of two lists at once. When it moves within the same parent,
// index therefore counts the list without the child. If either side is missing or has no
// hierarchy, nothing is inserted and a child that could be detached stays without a parent.
void attach(IDataBase* db, UID parent, UID child, int32_t index) {
    detach(db, child);
    Object* p = db->instantiate(parent);
    Object* c = db->instantiate(child);
    if (p == nullptr || c == nullptr || p->hierarchy() == nullptr || c->hierarchy() == nullptr) {
        return;
    }
    p->hierarchy()->insertChild(child, index);
    c->hierarchy()->setParentUID(parent);
}

void detach(IDataBase* db, UID child) {
    Object* c = db->instantiate(child);
    if (c == nullptr || c->hierarchy() == nullptr) {
        return;
    }
    // The old parent is found through the child's own parent UID, so the child has to leave that
    // list before the UID is cleared below.
    if (Object* p = db->instantiate(c->hierarchy()->GetParentUID()); p && p->hierarchy()) {
        p->hierarchy()->removeChild(child);
    }
    c->hierarchy()->setParentUID(kInvalidUID);
}

void deletePageItem(IDataBase* db, UID item) {
    const Object* object = db->instantiate(item);
    const UID parent = object == nullptr || object->hierarchy() == nullptr
                           ? kInvalidUID
                           : object->hierarchy()->GetParentUID();
    if (const auto* wrapper = db->instantiate<IInlineWrapper>(parent)) {
        // Removing the anchor character deletes the wrapper and the frame with it.
        auto* story = db->instantiate<ITextModel>(wrapper->GetStoryUID());
        const int32_t index = wrapper->GetAnchorIndex();
        // Without a story or an anchor, or when the character can't be removed, the item is taken
        // out directly by the steps below.
        if (story != nullptr && index >= 0 && story->remove(index, 1) == kSuccess) {
            return;
        }
    }
    detach(db, item);
    removeSubtree(db, item);
}

// Copies from the top down: clone the object, give it a new UID, repair what the clone still
// shares with its source, attach it, then do the same for the children. Children are attached at
// the end of the new parent's list in source order, so stacking and column order carry over.
UID copyPageItem(IDataBase* db, UID item, UID parent, CopySession& session) {
    const Object* source = db->instantiate(item);
    if (source == nullptr) {
        return kInvalidUID;
    }
    auto copy = source->clone();
    // The clone still names the source's parent and children. Both are cleared so that attach
    // doesn't take it out of the wrong place and the copy doesn't claim the source's children.
    if (copy->hierarchy() != nullptr) {
        copy->hierarchy()->setParentUID(kInvalidUID);
        copy->hierarchy()->clearChildren();
    }
    Object* made = db->insert(std::move(copy), db->GetNextUID());
    if (made == nullptr) {
        return kInvalidUID;
    }
    const UID newUID = made->GetUID();
    IDocument* doc = db->document();
    if (auto* holder = dynamic_cast<IMultiColumnItem*>(made)) {
        const UID story = holder->GetStoryUID();
        // The session maps each source story to its copy. A second frame of the same story finds
        // the entry here and shares that copy instead of making another.
        auto found = session.stories.find(story);
        if (found == session.stories.end()) {
            UID storyCopy = kInvalidUID;
            if (const auto* text = db->instantiate<ITextModel>(story)) {
                if (ITextModel* s = newStory(db)) {
                    storyCopy = s->GetUID();
                    // Registered first, so frames met while copying its inlines share it.
                    session.stories.emplace(story, storyCopy);
                    replaceStoryContent(db, *text, *s, session);
                }
            }
            // Does nothing if the story was registered above, and then just finds that entry.
            // Otherwise it records kInvalidUID, so a story that couldn't be copied isn't tried
            // again in this session.
            found = session.stories.emplace(story, storyCopy).first;
        }
        holder->SetStoryUID(found->second);
        threadCopiedHolder(db, newUID, item, session);
    }
    if (auto* graphic = dynamic_cast<IGraphicItem*>(made)) {
        if (const Object* link = db->instantiate(graphic->GetLinkUID())) {
            // The copy gets a link of its own, because removeSubtree deletes an item's link with
            // the item; with a shared one, deleting either graphic would leave the other without
            // its link.
            auto* linkCopy = static_cast<ILink*>(db->insert(link->clone(), db->GetNextUID()));
            graphic->SetLinkUID(linkCopy == nullptr ? kInvalidUID : linkCopy->GetUID());
            if (linkCopy != nullptr) {
                linkCopy->SetItemUID(newUID);
                if (doc != nullptr) {
                    doc->links().push_back(linkCopy->GetUID());
                }
            }
        } else {
            // The source's link can't be found, so the cloned UID is cleared rather than left
            // pointing at nothing.
            graphic->SetLinkUID(kInvalidUID);
        }
    }
    if (parent != kInvalidUID) {
        attach(db, parent, newUID);
    }
    if (const IHierarchy* h = source->hierarchy()) {
        const std::vector<UID> children = h->children();
        for (UID child : children) {
            copyPageItem(db, child, newUID, session);
        }
    }
    return newUID;
}

// The order matters. The workspace comes before the swatches and styles listed in it, the pages
// layer before "Layer 1", and both layers before the first spread, which makes one spread layer
// for each.
IDocument* buildNewDocument(IDataBase* db, const PMString& name) {
    auto* doc = db->create<IDocument>();
    db->SetRootUID(doc->GetUID());
    doc->SetName(name);
    auto* ws = db->create<IWorkspace>();
    doc->SetWorkspaceUID(ws->GetUID());

    // The table order sets the stock numbers: None is 0, Paper 1, Black 2 and Registration 3.
    // newSplineItem asks for 0 and 2 and strokeOutset for 0, so rows can't be reordered without
    // changing them.
    const struct {
        const char16_t* name;
        std::vector<double> cmyk;
    } stock[] = {{u"None", {0, 0, 0, 0}},
                 {u"Paper", {0, 0, 0, 0}},
                 {u"Black", {0, 0, 0, 1}},
                 {u"Registration", {1, 1, 1, 1}}};
    int32_t number = 0;
    for (const auto& s : stock) {
        auto* swatch = db->create<ISwatch>();
        swatch->SetName(PMString(s.name));
        swatch->SetColor(ColorSpace::kCMYK, s.cmyk);
        swatch->SetStockNumber(number++);
        ws->swatches().push_back(swatch->GetUID());
    }
    const struct {
        StyleKind kind;
        const char16_t* name;
    } styles[] = {{StyleKind::kCharacter, u"[No character style]"},
                  {StyleKind::kParagraph, u"[No paragraph style]"},
                  {StyleKind::kParagraph, u"[Default Paragraph]"},
                  {StyleKind::kTable, u"[No table style]"},
                  {StyleKind::kCell, u"[No cell style]"},
                  {StyleKind::kObject, u"[None]"}};
    for (const auto& s : styles) {
        auto* style = db->create<IStyle>(s.kind);
        style->SetName(PMString(s.name));
        ws->styles(s.kind).push_back(style->GetUID());
    }
    const auto& paraStyles = ws->styles(StyleKind::kParagraph);
    // The indexes follow the table above: entry 0 is [No paragraph style] and entry 1 is [Default
    // Paragraph], which is based on it and carries the default font settings.
    db->instantiate<IStyle>(paraStyles[1])->SetBasedOn(paraStyles[0]);
    auto& defaults = db->instantiate<IStyle>(paraStyles[1])->attributes();
    defaults.fontFamily = "DejaVu Sans";
    defaults.fontStyle = "Book";
    defaults.fontSize = 12;
    defaults.leading = 14.4;
    ws->SetDefaultParaStyle(paraStyles[1]);
    for (const char16_t* strokeName : {u"Solid", u"Dashed", u"Dotted"}) {
        auto* type = db->create<IStrokeType>();
        type->SetName(PMString(strokeName));
        ws->strokeTypes().push_back(type->GetUID());
    }
    if (auto* languages = db->create<ILanguageList>()) {
        if (auto* neutral = db->create<ILanguage>()) {
            neutral->SetName(PMString(u"Neutral"));
            languages->languages().push_back(neutral->GetUID());
        }
        ws->SetLanguageListUID(languages->GetUID());
    }

    auto* pagesLayer = db->create<IDocumentLayer>();
    pagesLayer->SetPagesLayer(true);
    // Goes in first because newSpread puts pages on the front layer and newDocLayer keeps index 0
    // for it.
    doc->layers().push_back(pagesLayer->GetUID());
    NewLayerCmdData first;
    first.name = PMString(u"Layer 1");
    // With just the pages layer in the list, this layer lands at index 1 whatever position the
    // data holds. There are no spreads yet, so newDocLayer makes no spread layers here.
    doc->SetActiveLayer(newDocLayer(doc, first));
    newSpread(doc, -1, 1, 612, 792);
    updateUsedFonts(*db);
    return doc;
}

UID newSpread(IDocument* doc, int32_t position, int32_t pageCount, PMReal width, PMReal height) {
    IDataBase* db = doc->GetDataBase();
    auto* spread = db->create<ISpread>();
    if (spread == nullptr) {
        return kInvalidUID;
    }
    // One spread layer for each document layer, in the same order, tied to it by the document
    // layer's UID.
    for (UID layerUID : doc->layers()) {
        auto* layer = db->create<ISpreadLayer>();
        layer->SetDocLayerUID(layerUID);
        attach(db, spread->GetUID(), layer->GetUID());
    }
    // Pages hang from the spread layer of the first document layer. If there is none, the loop
    // below is skipped and the spread has no pages.
    ISpreadLayer* pagesLayer =
        doc->layers().empty() ? nullptr : spread->QueryLayer(doc->layers().front());
    for (int32_t i = 0; i < pageCount && pagesLayer != nullptr; ++i) {
        auto* page = db->create<IPage>();
        // Pages share edges in spread coordinates: at width 612, page 0 spans 0 to 612 and page 1
        // spans 612 to 1224.
        page->SetBounds({width * i, 0, width * (i + 1), height});
        page->SetMargins({36, 36, 36, 36});
        // One column between the side margins, measured from the page's own left edge: 36 to 576
        // at width 612.
        page->SetColumns({36, width - 36});
        attach(db, pagesLayer->GetUID(), page->GetUID());
    }
    auto& spreads = doc->spreads();
    // A position equal to the list size still passes to insert and goes to the end; anything
    // negative or larger is appended.
    if (position < 0 || static_cast<size_t>(position) > spreads.size()) {
        spreads.push_back(spread->GetUID());
    } else {
        spreads.insert(spreads.begin() + position, spread->GetUID());
    }
    // Comes after the pages are attached and the spread is listed, since the offsets depend on
    // page heights and list order.
    restackSpreads(doc);
    return spread->GetUID();
}

// Recomputes each offset from the top, so it can be run again after any change of order or page
// size. Three spreads 792 high land at 0, 828 and 1656. A UID that doesn't resolve takes up no
// room.
void restackSpreads(IDocument* doc) {
    PMReal y = 0;
    for (UID uid : doc->spreads()) {
        if (auto* spread = doc->GetDataBase()->instantiate<ISpread>(uid)) {
            spread->SetPasteboardOffset({0, y});
            y += spread->GetPagesBounds().Height() + kSpreadGap;
        }
    }
}

UID newDocLayer(IDocument* doc, const NewLayerCmdData& data) {
    IDataBase* db = doc->GetDataBase();
    auto* layer = db->create<IDocumentLayer>();
    if (layer == nullptr) {
        return kInvalidUID;
    }
    layer->SetName(data.name);
    layer->SetVisible(data.visible);
    layer->SetLocked(data.locked);
    layer->SetPrintable(data.printable);
    auto& layers = doc->layers();
    // Index 0 stays the pages layer.
    if (data.position < 1 || static_cast<size_t>(data.position) > layers.size()) {
        layers.push_back(layer->GetUID());
    } else {
        // Position 1 puts the layer right after the pages layer; layers from there on move up by
        // one.
        layers.insert(layers.begin() + data.position, layer->GetUID());
    }
    // Existing spreads need a spread layer for the new document layer, as newSpread only covers
    // the layers present when it runs.
    for (UID spreadUID : doc->spreads()) {
        auto* spreadLayer = db->create<ISpreadLayer>();
        spreadLayer->SetDocLayerUID(layer->GetUID());
        attach(db, spreadUID, spreadLayer->GetUID());
    }
    return layer->GetUID();
}

// Content goes first: on each spread the matching spread layer is deleted with everything below
// it, and only then is the document layer itself removed.
void deleteDocLayer(IDocument* doc, UID layer) {
    IDataBase* db = doc->GetDataBase();
    for (UID spreadUID : doc->spreads()) {
        const auto* spread = db->instantiate<ISpread>(spreadUID);
        if (spread == nullptr) {
            continue;
        }
        if (UID spreadLayer = spread->GetLayerUID(layer)) {
            deletePageItem(db, spreadLayer);
        }
    }
    eraseUID(doc->layers(), layer);
    if (doc->GetActiveLayer() == layer) {
        // Falls back to index 1, the first layer above the pages layer. If just one layer is left,
        // no layer is active.
        doc->SetActiveLayer(doc->layers().size() > 1 ? doc->layers()[1] : kInvalidUID);
    }
    db->remove(layer);
}

ISplineItem* newSplineItem(IDataBase* db, UID spreadLayer, const PMRect& bounds, PathKind kind,
                           ContentType content, INewPageItemCmdData::GraphicAttrType attrs) {
    auto* item = db->create<ISplineItem>();
    if (item == nullptr) {
        return nullptr;
    }
    item->SetPathKind(kind);
    item->SetPathBounds(bounds);
    // Stays unassigned until the content is in place. For text, makeTextFrame sets the type once
    // it has both a story and a holder.
    item->SetContentType(ContentType::kUnassigned);
    const IDocument* doc = db->document();
    const IWorkspace* ws = doc == nullptr ? nullptr : doc->workspace();
    auto& a = item->attributes();
    if (ws != nullptr) {
        const UID none = ws->GetStockSwatch(0);
        a.fill = none;
        // Only default attributes on a frame without text get the black stock swatch; other frames
        // start with None.
        a.stroke =
            attrs == INewPageItemCmdData::kDefaultGraphicAttributes && content != ContentType::kText
                ? ws->GetStockSwatch(2)
                : none;
        a.strokeType = ws->FindStrokeTypeByName(u"Solid");
    }
    // The weight is 1 even where the stroke is None, as on a text frame; strokeOutset checks the
    // swatch first, so that weight adds no extent.
    a.strokeWeight = attrs == INewPageItemCmdData::kNoGraphicAttributes ? 0 : 1;
    attach(db, spreadLayer, item->GetUID());
    if (content == ContentType::kText) {
        makeTextFrame(item, u"");
    } else {
        item->SetContentType(content);
    }
    return item;
}

// Builds three levels: the spline frame, one multi-column item below it, and one inner frame per
// column below that. Story and holder refer to each other, so both sides are set here. If either
// can't be made, the frame's content type is left as it was.
void makeTextFrame(ISplineItem* frame, const std::u16string& text) {
    IDataBase* db = frame->GetDataBase();
    auto* story = db->create<ITextModel>();
    auto* holder = db->create<IMultiColumnItem>();
    if (story == nullptr || holder == nullptr) {
        return;
    }
    story->SetText(text);
    if (IDocument* doc = db->document()) {
        doc->stories().push_back(story->GetUID());
    }
    holder->SetStoryUID(story->GetUID());
    story->textHolders().push_back(holder->GetUID());
    frame->SetContentType(ContentType::kText);
    attach(db, frame->GetUID(), holder->GetUID());
    // Run last, since it adds the first inner frames to a holder that now has its story and its
    // place in the tree.
    syncColumns(holder);
}

// Brings the number of children to the column count, with at least one. Surplus frames go from the
// end, so the leading columns keep their objects: from 3 columns to 1, index 2 goes and then index
// 1. The child list is read anew on each turn because deletePageItem and attach change it.
void syncColumns(IMultiColumnItem* holder) {
    IDataBase* db = holder->GetDataBase();
    const auto want = static_cast<size_t>(std::max(holder->GetColumnCount(), 1));
    while (holder->hierarchy()->children().size() > want) {
        deletePageItem(db, holder->hierarchy()->children().back());
    }
    while (holder->hierarchy()->children().size() < want) {
        auto* inner = db->create<IFrameItem>();
        if (inner == nullptr) {
            return;
        }
        attach(db, holder->GetUID(), inner->GetUID());
    }
}

// A spline answers from its stored bounds. Holders, inner frames and graphics ask upwards through
// their parents, while a group asks downwards and joins its members. Other kinds, such as pages
// and spread layers, give no value.
std::optional<PMRect> localBounds(const IDataBase* db, UID item) {
    const Object* object = db->instantiate(item);
    if (object == nullptr) {
        return std::nullopt;
    }
    if (const auto* spline = dynamic_cast<const ISplineItem*>(object)) {
        return spline->GetPathBounds();
    }
    const UID parent =
        object->hierarchy() == nullptr ? kInvalidUID : object->hierarchy()->GetParentUID();
    if (const auto* holder = dynamic_cast<const IMultiColumnItem*>(object)) {
        const auto outer = localBounds(db, parent);
        if (!outer) {
            return std::nullopt;
        }
        // The text area is the frame less its inset: a frame from 0 to 200 with 10 on both sides
        // gives 10 to 190.
        const PMRect& in = holder->GetInset();
        return PMRect{outer->left + in.left, outer->top + in.top, outer->right - in.right,
                      outer->bottom - in.bottom};
    }
    if (dynamic_cast<const IFrameItem*>(object) != nullptr) {
        const auto* holder = db->instantiate<IMultiColumnItem>(parent);
        if (holder == nullptr) {
            return std::nullopt;
        }
        // The child's place in the holder's list is its column number, so the order of inner
        // frames is the order of columns.
        return columnRect(db, *holder, holder->hierarchy()->GetChildIndex(item));
    }
    if (const auto* graphic = dynamic_cast<const IGraphicItem*>(object)) {
        const auto frame = localBounds(db, parent);
        // The content transform leads to coordinates measured from the frame's top left corner, so
        // that corner is added to reach the spread. setLocalBounds undoes the same two steps.
        const PMPoint origin = frame ? frame->LeftTop() : PMPoint{};
        return translate(graphic->GetContentTransform().Transform(graphic->GetNativeBounds()),
                         origin);
    }
    if (dynamic_cast<const IGroupItem*>(object) != nullptr) {
        // Starts without a value instead of an empty rectangle, which would pull the union towards
        // its own corner. Members without bounds are skipped, and a group with none to offer has
        // no bounds itself.
        std::optional<PMRect> out;
        for (UID member : object->hierarchy()->children()) {
            if (const auto b = localBounds(db, member)) {
                out = out ? unite(*out, *b) : *b;
            }
        }
        return out;
    }
    return std::nullopt;
}

// Climbs parent by parent, starting with the item itself, so a spread returns its own UID. A chain
// that ends before reaching a spread gives kInvalidUID.
UID spreadOf(const IDataBase* db, UID item) {
    UID at = item;
    // Hierarchies are acyclic (built here or checked by the reader); the bound is a backstop.
    for (int32_t steps = 0; steps < 1024 && at != kInvalidUID; ++steps) {
        const Object* object = db->instantiate(at);
        if (object == nullptr || object->hierarchy() == nullptr) {
            return kInvalidUID;
        }
        if (object->GetClass() == kClass::kSpread) {
            return at;
        }
        at = object->hierarchy()->GetParentUID();
    }
    return kInvalidUID;
}

// An item on no spread gets a default matrix, in line with localBounds leaving it in coordinates
// of its own.
PMMatrix toPasteboard(const IDataBase* db, UID item) {
    const auto* spread = db->instantiate<ISpread>(spreadOf(db, item));
    return spread == nullptr ? PMMatrix{} : spread->GetInnerToPasteboardMatrix();
}

// Writes to the stored geometry that localBounds reads: path bounds for a spline, the transform
// for a graphic, and the members for a group.
ErrorCode setLocalBounds(IDataBase* db, UID item, const PMRect& bounds) {
    Object* object = db->instantiate(item);
    if (auto* spline = dynamic_cast<ISplineItem*>(object)) {
        // Read before the change, because the shift below needs the old corner.
        const PMRect old = spline->GetPathBounds();
        spline->SetPathBounds(bounds);
        // Placed content stays where it is on the pasteboard.
        for (UID child : spline->hierarchy()->children()) {
            if (auto* graphic = db->instantiate<IGraphicItem>(child)) {
                PMMatrix m = graphic->GetContentTransform();
                // The content's offset counts from the frame's corner, so it has to make up for
                // the corner's move. With the left edge going from 100 to 80, tx grows by 20 and
                // 80 + tx + 20 equals the old 100 + tx. Moving just the right or bottom edge
                // changes nothing here.
                m.tx += old.left - bounds.left;
                m.ty += old.top - bounds.top;
                graphic->SetContentTransform(m);
            }
        }
        return kSuccess;
    }
    if (auto* graphic = dynamic_cast<IGraphicItem*>(object)) {
        const PMRect native = graphic->GetNativeBounds();
        // The scale below divides by the native size, so content without width or height is
        // refused.
        if (native.Width() <= 0 || native.Height() <= 0) {
            return kInvalidItem;
        }
        const auto frame = localBounds(db, graphic->hierarchy()->GetParentUID());
        const PMPoint origin = frame ? frame->LeftTop() : PMPoint{};
        const PMReal sx = bounds.Width() / native.Width();
        const PMReal sy = bounds.Height() / native.Height();
        // Solves origin + native * scale + offset = bounds for the offset. Native content from 0
        // to 200, put at 50 to 150 in a frame starting at 30, gives a scale of 0.5 and an offset
        // of 20, and 30 + 0 + 20 is 50 again. The old matrix is replaced, so any rotation or skew
        // in it is lost.
        graphic->SetContentTransform({sx, 0, 0, sy, bounds.left - origin.x - native.left * sx,
                                      bounds.top - origin.y - native.top * sy});
        return kSuccess;
    }
    if (dynamic_cast<IGroupItem*>(object) != nullptr) {
        // Taken once before the members change, so that each one is mapped from the same starting
        // box.
        const auto old = localBounds(db, item);
        if (!old) {
            return kInvalidItem;
        }
        // A group without extent in a direction keeps scale 1 there, which avoids dividing by
        // zero.
        const PMReal sx = old->Width() > 0 ? bounds.Width() / old->Width() : 1;
        const PMReal sy = old->Height() > 0 ? bounds.Height() / old->Height() : 1;
        // Keeps each member's relative place in the group. From an old box of 0 to 100 to a new
        // one of 50 to 250 the scale is 2, so a member at 10 to 30 goes to 70 to 110.
        const auto map = [&](const PMRect& r) {
            return PMRect{
                bounds.left + (r.left - old->left) * sx, bounds.top + (r.top - old->top) * sy,
                bounds.left + (r.right - old->left) * sx, bounds.top + (r.bottom - old->top) * sy};
        };
        const std::vector<UID> members = object->hierarchy()->children();
        for (UID member : members) {
            if (const auto b = localBounds(db, member)) {
                // Nested groups recurse. The first failure ends the loop, and members already
                // changed keep their new bounds. Content placed in a member frame is not scaled,
                // as the spline branch just holds its position.
                if (const ErrorCode err = setLocalBounds(db, member, map(*b)); err != kSuccess) {
                    return err;
                }
            }
        }
        return kSuccess;
    }
    return kInvalidItem;
}

ErrorCode moveLocal(IDataBase* db, UID item, PMPoint delta) {
    Object* object = db->instantiate(item);
    if (auto* spline = dynamic_cast<ISplineItem*>(object)) {
        // Text and placed content come along by themselves, since their bounds are worked out from
        // the frame. Unlike in setLocalBounds, the content transform must stay as it is.
        spline->SetPathBounds(translate(spline->GetPathBounds(), delta));
        return kSuccess;
    }
    if (auto* graphic = dynamic_cast<IGraphicItem*>(object)) {
        PMMatrix m = graphic->GetContentTransform();
        // The delta can be added as it stands, because frame and spread coordinates differ only by
        // a shift.
        m.tx += delta.x;
        m.ty += delta.y;
        graphic->SetContentTransform(m);
        return kSuccess;
    }
    if (dynamic_cast<IGroupItem*>(object) != nullptr) {
        for (UID member : object->hierarchy()->children()) {
            // A member that can't be moved ends the loop with its error; those before it stay
            // moved.
            if (const ErrorCode err = moveLocal(db, member, delta); err != kSuccess) {
                return err;
            }
        }
        return kSuccess;
    }
    return kInvalidItem;
}

PMReal strokeOutset(const IDataBase* db, UID item) {
    const auto* spline = db->instantiate<ISplineItem>(item);
    if (spline == nullptr) {
        return 0;
    }
    const auto& a = spline->attributes();
    const IDocument* doc = db->document();
    const IWorkspace* ws = doc == nullptr ? nullptr : doc->workspace();
    // With no stroke swatch, or with the stock None, nothing is drawn and the weight doesn't
    // count.
    if (a.stroke == kInvalidUID || (ws != nullptr && a.stroke == ws->GetStockSwatch(0))) {
        return 0;
    }
    // A weight of 4 reaches 2 beyond the path when centred, 0 when inside and 4 when outside.
    switch (a.strokeAlignment) {
    case PMStrokeAlignment::kStrokeAlignCenter:
        return a.strokeWeight / 2;
    case PMStrokeAlignment::kStrokeAlignInside:
        return 0;
    case PMStrokeAlignment::kStrokeAlignOutside:
        return a.strokeWeight;
    }
    return 0;
}

} // namespace host::detail
