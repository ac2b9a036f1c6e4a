/*
 * Builds documents for tests through chained calls. The calls share a current layer, spread and
 * story and a list of the items made so far, so their order matters: choose layer and spread
 * before adding a frame, then shape that frame, since later calls act on the last item or the
 * current story. Some steps run commands, others edit the model directly. A failed image or group
 * throws, while several other calls do nothing when their target is absent.
 */
#include "host/testing/DocBuilder.h"

#include "host/Application.h"
#include "host/CmdUtils.h"
#include "host/Command.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentLayer.h"
#include "host/IMultiColumnItem.h"
#include "host/IPage.h"
#include "host/ISplineItem.h"
#include "host/ISpread.h"
#include "host/IStyle.h"
#include "host/ITextModel.h"
#include "host/IUsedFontList.h"
#include "host/IWorkspace.h"
#include "host/pageItemUtils.h"
#include "host/placeUtils.h"
#include "host/textUtils.h"
#include "model/model.h"
#include "text/storyModel.h"

#include <stdexcept>

namespace host::testing {

DocBuilder::DocBuilder(bool withWindow) {
    GetApplication().documentCommands().New(doc_);
    if (withWindow) {
        GetApplication().openWindow(doc_);
    }
    items_ = UIDList(db());
    const IDocument* d = db()->document();
    // Frames go on the layer at index 1 until layer() picks another. at() throws if the new
    // document has fewer than two.
    layer_ = d->layers().at(1);
}

// Spreads are only added, never removed: with three present, a count of 2 leaves three. The new
// size goes to every page of every spread, including those that were there before.
DocBuilder& DocBuilder::pages(int32_t count, PMReal width, PMReal height) {
    IDocument* d = db()->document();
    while (static_cast<int32_t>(d->spreads().size()) < count) {
        detail::newSpread(d, -1, 1, width, height);
    }
    for (UID spreadUID : d->spreads()) {
        for (UID pageUID : db()->instantiate<ISpread>(spreadUID)->pages()) {
            auto* page = db()->instantiate<IPage>(pageUID);
            const PMRect b = page->GetBounds();
            page->SetBounds({b.left, b.top, b.left + width, b.top + height});
            // The column edges lie 36 in from either side: a width of 612 gives 36 and 576.
            page->SetColumns({36, width - 36});
        }
    }
    // Done once at the end, after all page heights have changed.
    detail::restackSpreads(d);
    return *this;
}

// Reuses a layer that already has the name, so repeated calls switch between layers without making
// duplicates.
DocBuilder& DocBuilder::layer(const std::string& name) {
    IDocument* d = db()->document();
    const PMString wanted = PMString::fromUtf8(name);
    for (UID uid : d->layers()) {
        if (db()->instantiate<IDocumentLayer>(uid)->GetName() == wanted) {
            layer_ = uid;
            return *this;
        }
    }
    NewLayerCmdData data;
    data.name = wanted;
    layer_ = detail::newDocLayer(d, data);
    return *this;
}

DocBuilder& DocBuilder::onSpread(int32_t index) {
    // The index is not checked until newFrame looks up the spread, where a bad one throws.
    spread_ = index;
    return *this;
}

UIDRef DocBuilder::newFrame(const PMRect& rect, ContentType content) {
    const UID spreadUID = db()->document()->spreads().at(static_cast<size_t>(spread_));
    // layer_ is a layer of the document, and each spread has its own counterpart; the frame has to
    // go into that one.
    const UID layer = db()->instantiate<ISpread>(spreadUID)->GetLayerUID(layer_);
    ISplineItem* item = detail::newSplineItem(db(), layer, rect, PathKind::kRect, content,
                                              content == ContentType::kText
                                                  ? INewPageItemCmdData::kDefaultTextAttributes
                                                  : INewPageItemCmdData::kDefaultGraphicAttributes);
    // Appending makes the frame the last item, which the following calls then work on.
    items_.Append(item->GetUID());
    return item->GetRef();
}

DocBuilder& DocBuilder::textFrame(const PMRect& rect, const std::u16string& text) {
    const UIDRef frame = newFrame(rect, ContentType::kText);
    // The text belongs to the frame's first child, not to the frame itself, and that child leads
    // to the story.
    const auto* holder = db()->instantiate<IMultiColumnItem>(
        db()->instantiate(frame.GetUID())->hierarchy()->GetChildUID(0));
    db()->instantiate<ITextModel>(holder->GetStoryUID())->SetText(text);
    // Makes this the story that later applyParaStyle and applyCharStyle calls change.
    story_ = holder->GetStoryUID();
    return *this;
}

DocBuilder& DocBuilder::graphicFrame(const PMRect& rect) {
    newFrame(rect, ContentType::kGraphic);
    return *this;
}

DocBuilder& DocBuilder::emptyFrame(const PMRect& rect) {
    newFrame(rect, ContentType::kUnassigned);
    return *this;
}

DocBuilder& DocBuilder::lineFrame(const PMRect& rect) {
    // Made like any other frame, then switched to a line.
    const UIDRef line = newFrame(rect, ContentType::kUnassigned);
    db()->instantiate<ISplineItem>(line.GetUID())->SetPathKind(PathKind::kLine);
    return *this;
}

DocBuilder& DocBuilder::image(const std::string& path) {
    UID item = kInvalidUID;
    std::string why;
    // Needs a frame as the last item, since the imported file is placed into it. Placement is not
    // tried if the import fails.
    if (importFile(db(), URIFromIDFile(IDFile(path)), item, why) != kSuccess ||
        PlaceItemInGraphicFrame(db(), item, last().GetUID()) != kSuccess) {
        throw std::runtime_error("DocBuilder::image: " + path + ": " + why);
    }
    return *this;
}

DocBuilder& DocBuilder::group(int32_t count) {
    // Also keeps the iterator arithmetic below within the list.
    if (count < 1 || static_cast<size_t>(count) > items_.size()) {
        throw std::runtime_error("DocBuilder::group: not that many items");
    }
    // With five items and a count of 2, the first three are kept and the last two are grouped; the
    // list ends with four entries, the group being the last.
    std::vector<UID> kept(items_.uids().begin(), items_.uids().end() - count);
    auto cmd = createCommand(kCmd::kGroup);
    cmd->SetItemList(
        UIDList(db(), std::vector<UID>(items_.uids().end() - count, items_.uids().end())));
    if (CmdUtils::ProcessCommand(cmd.get()) != kSuccess) {
        throw std::runtime_error("DocBuilder::group: the group command failed");
    }
    // After the command has run, its item list holds the new group in place of the members.
    kept.push_back(cmd->GetItemList()[0]);
    items_ = UIDList(db(), std::move(kept));
    return *this;
}

DocBuilder& DocBuilder::objectStyle(const std::string& name) {
    // Passes default attributes, so calling this for an existing style resets it.
    style(StyleKind::kObject, name, StyleAttributes{});
    return *this;
}

DocBuilder& DocBuilder::label(const std::string& key, const std::u16string& text) {
    db()->instantiate(last().GetUID())->SetLabel(key, text);
    return *this;
}

// When there is no text holder, columns, inset and verticalJustification find nothing to change
// and return quietly.
UID DocBuilder::lastTextHolder() const {
    return items_.empty() ? kInvalidUID : textHolderForFrame(last());
}

DocBuilder& DocBuilder::columns(int32_t count, PMReal gutter) {
    if (auto* holder = db()->instantiate<IMultiColumnItem>(lastTextHolder())) {
        holder->SetColumnCount(count);
        holder->SetGutter(gutter);
        // The stored count and gutter do not take effect alone: the holder's columns have to be
        // brought in line with them.
        detail::syncColumns(holder);
    }
    return *this;
}

DocBuilder& DocBuilder::inset(const PMRect& inset) {
    if (auto* holder = db()->instantiate<IMultiColumnItem>(lastTextHolder())) {
        holder->SetInset(inset);
    }
    return *this;
}

DocBuilder& DocBuilder::verticalJustification(Text::VerticalJustification vj) {
    if (auto* holder = db()->instantiate<IMultiColumnItem>(lastTextHolder())) {
        holder->SetVerticalJustification(vj);
    }
    return *this;
}

DocBuilder& DocBuilder::thread() {
    const std::vector<UID>& all = items_.uids();
    // The decrement happens in the test, so the search starts at the item before the last: with
    // four items it visits 2, 1, 0. The nearest earlier text frame is linked to the last item, and
    // frames further back are left alone.
    for (size_t i = all.size() - 1; i-- > 0;) {
        if (isTextFrame(UIDRef(db(), all[i]))) {
            detail::linkTextFrames(db(), all[i], all.back());
            // Linking can change which story the last frame shows, so the current story is read
            // again.
            story_ = storyForFrame(last());
            break;
        }
    }
    return *this;
}

// The story is in no frame and the item list stays as it was, so last() still names the earlier
// item while the style calls work on this text.
DocBuilder& DocBuilder::story(const std::u16string& text) {
    ITextModel* story = detail::newStory(db());
    story->SetText(text);
    story_ = story->GetUID();
    return *this;
}

DocBuilder& DocBuilder::inlineFrame(int32_t index, PMReal width, PMReal height) {
    const UIDRef frame = newInlineFrame(currentStory(), index, width, height);
    // A refused position or size gives a null reference, and the list is then left unchanged.
    // Otherwise the inline frame becomes the last item.
    if (frame.GetDataBase() != nullptr) {
        items_.Append(frame.GetUID());
    }
    return *this;
}

// Finds the style by name or creates it. Either way its attributes are replaced as a whole, not
// merged with the old ones.
UID DocBuilder::style(StyleKind kind, const std::string& name, const StyleAttributes& attrs) {
    IWorkspace* ws = db()->document()->workspace();
    const PMString wanted = PMString::fromUtf8(name);
    UID uid = ws->FindStyleByName(kind, wanted.text());
    if (uid == kInvalidUID) {
        auto* made = db()->create<IStyle>(kind);
        made->SetName(wanted);
        // Read before the new style joins the list, or the first style of a kind would be based on
        // itself. Later ones are based on the first.
        made->SetBasedOn(ws->styles(kind).empty() ? kInvalidUID : ws->styles(kind).front());
        ws->styles(kind).push_back(made->GetUID());
        uid = made->GetUID();
    }
    db()->instantiate<IStyle>(uid)->attributes() = attrs;
    // The new attributes may bring in or drop a font.
    updateUsedFonts(*db());
    return uid;
}

DocBuilder& DocBuilder::paraStyle(const std::string& name, const StyleAttributes& attrs) {
    style(StyleKind::kParagraph, name, attrs);
    return *this;
}

DocBuilder& DocBuilder::charStyle(const std::string& name, const StyleAttributes& attrs) {
    style(StyleKind::kCharacter, name, attrs);
    return *this;
}

DocBuilder& DocBuilder::applyParaStyle(const std::string& name, int32_t start, int32_t length) {
    IWorkspace* ws = db()->document()->workspace();
    if (auto* story = db()->instantiate<ITextModel>(story_)) {
        const UID uid = ws->FindStyleByName(StyleKind::kParagraph, PMString::fromUtf8(name).text());
        // A negative length means up to the end of the story: with a total length of 20 and a
        // start of 5, -1 becomes 15.
        story->applyParaStyle(start, length < 0 ? story->TotalLength() - start : length, uid);
    }
    return *this;
}

DocBuilder& DocBuilder::applyCharStyle(const std::string& name, int32_t start, int32_t length) {
    IWorkspace* ws = db()->document()->workspace();
    if (auto* story = db()->instantiate<ITextModel>(story_)) {
        const UID uid = ws->FindStyleByName(StyleKind::kCharacter, PMString::fromUtf8(name).text());
        // Negative lengths work as in applyParaStyle.
        story->applyCharStyle(start, length < 0 ? story->TotalLength() - start : length, uid);
    }
    return *this;
}

UIDRef DocBuilder::last() const {
    return items_.empty() ? UIDRef::gNull : items_.GetRef(items_.size() - 1);
}

UIDRef DocBuilder::spread(int32_t index) const {
    // A negative index turns into a huge unsigned value, so at() throws for it as for one past the
    // end.
    return UIDRef(db(), db()->document()->spreads().at(static_cast<size_t>(index)));
}

UIDRef DocBuilder::spreadLayer(int32_t spreadIndex, const std::string& layerName) const {
    const PMString wanted = PMString::fromUtf8(layerName);
    for (UID uid : db()->document()->layers()) {
        if (db()->instantiate<IDocumentLayer>(uid)->GetName() == wanted) {
            // The spread is looked up only after the layer name has matched, so an unknown name
            // gives the null reference even with a bad spread index.
            const auto* s = db()->instantiate<ISpread>(spread(spreadIndex).GetUID());
            return UIDRef(db(), s->GetLayerUID(uid));
        }
    }
    return UIDRef::gNull;
}

} // namespace host::testing
