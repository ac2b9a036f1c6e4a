/*
 * Reads and changes page items: their links, styles, colours, strokes, text columns, groups and
 * positions. Readers resolve a UIDRef to a host interface, mostly through as, holderOf or
 * graphicAttributes, and return an empty value when that fails. Fill and stroke setters build a
 * GraphicAttrCmdData with attr and send it through processAttr, while other changes go to a host
 * facade call, a command of their own or the selection manager. Overloads taking a name, a single
 * item or a point reduce to a sibling that does the work. The functions keep no state between
 * calls; it lives in the document database and the active selection.
 */
#include "document/frameLibrary.h"

#include "document/pageItems.h"
#include "foundation/alerts.h"
#include "foundation/log.h"
#include "foundation/pathUtils.h"
#include "host/CmdUtils.h"
#include "host/Command.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IGraphicItem.h"
#include "host/IMultiColumnItem.h"
#include "host/ISelectionManager.h"
#include "host/ISplineItem.h"
#include "host/IStrokeType.h"
#include "host/IStyle.h"
#include "host/ISwatch.h"
#include "host/IWaxStrand.h"
#include "host/IWorkspace.h"
#include "host/pageItemUtils.h"
#include "host/placeUtils.h"
#include "host/textUtils.h"

namespace qv {

using host::ErrorCode;
using host::PMRect;
using host::UID;
using host::UIDList;
using host::UIDRef;

namespace {

// Content nested deeper than this is no frame a user made.
constexpr int kMaxLinkDepth = 64;

// The null test comes first, so callers can pass GetDataBase() of an empty reference straight in.
bool openDB(const host::IDataBase* db) {
    return db != nullptr && db->IsValid();
}

// Null stands both for an unusable database and for an object that does not yield a T, so callers
// need one test for both.
template <class T>
T* as(const UIDRef& ref) {
    return openDB(ref.GetDataBase()) ? ref.GetDataBase()->instantiate<T>(ref.GetUID()) : nullptr;
}

// The style, swatch and stroke type lookups go through the workspace of the item's own document,
// so a name is resolved there and not in whichever document is in front.
host::IWorkspace* workspaceOf(const host::IDataBase* db) {
    const host::IDocument* doc = openDB(db) ? db->document() : nullptr;
    return doc == nullptr ? nullptr : doc->workspace();
}

Text swatchName(const host::IDataBase* db, UID swatch) {
    const auto* s = openDB(db) ? db->instantiate<host::ISwatch>(swatch) : nullptr;
    return s == nullptr ? Text() : Text(s->GetName().utf8());
}

// Column count, inset and vertical justification sit on the text holder, not on the frame
// reference passed in, hence the translation before instantiating. A null result is how the
// callers recognise something that is not a text frame.
host::IMultiColumnItem* holderOf(const UIDRef& frame) {
    if (!openDB(frame.GetDataBase())) {
        return nullptr;
    }
    return frame.GetDataBase()->instantiate<host::IMultiColumnItem>(
        host::textHolderForFrame(frame));
}

// An empty list counts as a failure here, not as a change with nothing to do. Both the item list
// and the attribute data must be on the command before it is processed.
ErrorCode processAttr(const UIDList& items, const host::GraphicAttrCmdData& data) {
    if (!openDB(items.GetDataBase()) || items.empty()) {
        return host::kFailure;
    }
    auto cmd = host::createCommand(host::kCmd::kSetGraphicAttr);
    if (cmd == nullptr) {
        return host::kFailure;
    }
    cmd->SetItemList(items);
    *cmd->graphicAttrData() = data;
    return host::CmdUtils::ProcessCommand(cmd.get());
}

// Sets only the selector; the caller must then fill the member that goes with it: uid for fill,
// stroke and stroke type, value for the weight, alignment for the alignment.
host::GraphicAttrCmdData attr(host::GraphicAttrCmdData::Attribute which) {
    host::GraphicAttrCmdData data;
    data.attribute = which;
    return data;
}

ErrorCode processList(host::ClassID command, const UIDList& items) {
    auto cmd = host::createCommand(command);
    if (cmd == nullptr) {
        return host::kFailure;
    }
    cmd->SetItemList(items);
    return host::CmdUtils::ProcessCommand(cmd.get());
}

// Looks at the item itself first and then follows first children only, so a link below a second
// child is not found. The first linked graphic ends the search, even when its link yields no path.
// Depth starts at 0 and 64 is still examined; 65 gives nil, which bounds the recursion.
Text pathForFrameAt(const UIDRef& item, bool hfs, int depth) {
    if (depth > kMaxLinkDepth || !openDB(item.GetDataBase())) {
        return std::nullopt;
    }
    if (const auto* graphic = as<host::IGraphicItem>(item);
        graphic != nullptr && graphic->GetLinkUID() != host::kInvalidUID) {
        return pathForLink(UIDRef(item.GetDataBase(), graphic->GetLinkUID()), nullptr, hfs);
    }
    const UIDRef child = getChildRef(item);
    return child == UIDRef::gNull ? Text() : pathForFrameAt(child, hfs, depth + 1);
}

} // namespace

// With outer set this is the way back from linkForFrame: that one goes from frame to child to
// link, this one from link to item to parent.
UIDRef frameForLink(const UIDRef& link, bool outer) {
    const auto* l = as<host::ILink>(link);
    if (l == nullptr || l->GetItemUID() == host::kInvalidUID) {
        return UIDRef::gNull;
    }
    const UIDRef item(link.GetDataBase(), l->GetItemUID());
    return outer ? getParentRef(item) : item;
}

UIDRef linkForFrame(const UIDRef& frame) {
    const auto* content = as<host::IGraphicItem>(getChildRef(frame));
    if (content == nullptr || content->GetLinkUID() == host::kInvalidUID) {
        return UIDRef::gNull;
    }
    return UIDRef(frame.GetDataBase(), content->GetLinkUID());
}

// The parameter is both input and output. It moves to the child before the child is known to be a
// graphic, so the caller's reference changes even if nothing is embedded; a frame without child
// leaves it as it was.
void embedLinkForFrame(UIDRef& frame) {
    const UIDRef child = getChildRef(frame);
    if (child == UIDRef::gNull) {
        return;
    }
    frame = child;
    if (const auto* content = as<host::IGraphicItem>(child)) {
        host::embedLink(UIDRef(child.GetDataBase(), content->GetLinkUID()));
    }
}

// The state is written only once a path has been found. On a nil result the caller's variable
// keeps its old value, so it should be initialised beforehand.
Text pathForLink(const UIDRef& link, host::ILink::ResourceModificationState* state, bool hfs) {
    const auto* l = as<host::ILink>(link);
    if (l == nullptr || l->GetResourcePath().empty()) {
        return std::nullopt;
    }
    if (state != nullptr) {
        *state = l->GetResourceModificationState();
    }
    return hfs ? hfsPathWithString(l->GetResourcePath()) : l->GetResourcePath();
}

Text pathForFrame(const UIDRef& item, bool hfs) {
    return pathForFrameAt(item, hfs, 0);
}

ErrorCode updateLinkWithFile(const UIDRef& link, const host::IDFile& file) {
    if (!openDB(link.GetDataBase()) || link.GetUID() == host::kInvalidUID) {
        return host::kFailure;
    }
    return host::relinkLink(link, file);
}

// The path is tested before an IDFile is made from it, so a nil path or one that is no file leaves
// the link untouched.
ErrorCode updateLinkWithFile(const UIDRef& link, const Text& path) {
    if (!path || !pathIsFile(*path)) {
        return host::kFailure;
    }
    return updateLinkWithFile(link, host::IDFile(*path));
}

// A frame without link passes the empty reference on, which the IDFile overload turns into a
// failure, so no test is needed here.
ErrorCode updateFrameWithFile(const UIDRef& frame, const Text& path) {
    return updateLinkWithFile(linkForFrame(frame), path);
}

// False also covers a reference that resolves to no link, so it does not prove that the linked
// file is present.
bool isMissingLink(const UIDRef& link) {
    const auto* l = as<host::ILink>(link);
    return l != nullptr && l->GetResourceState() == host::ILink::kMissing;
}

bool isModifiedLink(const UIDRef& link) {
    const auto* l = as<host::ILink>(link);
    return l != nullptr && l->GetResourceModificationState() == host::ILink::kResourceModified;
}

ErrorCode updateLink(const UIDRef& link) {
    return openDB(link.GetDataBase()) ? host::updateLink(link) : host::kFailure;
}

// A failure does not stop the loop: the remaining links are still tried and the last error is
// returned. With results failure, success the answer is failure; an empty list gives success.
ErrorCode deleteLinks(const UIDList& links) {
    ErrorCode result = host::kSuccess;
    for (size_t i = 0; i < links.size(); ++i) {
        // The qv:: prefix is needed because the UIDRef argument also brings host::deleteLink into
        // the overload lookup.
        if (const ErrorCode err = qv::deleteLink(links.GetRef(i)); err != host::kSuccess) {
            result = err;
        }
    }
    return result;
}

ErrorCode deleteLink(const UIDRef& link) {
    return openDB(link.GetDataBase()) ? host::deleteLink(link) : host::kFailure;
}

ErrorCode applyObjectStyle(const UIDRef& item, const Text& name) {
    if (!name) {
        return host::kFailure;
    }
    const host::IWorkspace* ws = workspaceOf(item.GetDataBase());
    // A database without workspace ends up as the invalid UID too, so it shares the logged failure
    // of an unknown style name.
    const UID style = ws == nullptr ? host::kInvalidUID
                                    : ws->FindStyleByName(host::StyleKind::kObject,
                                                          host::PMString::fromUtf8(*name).text());
    if (style == host::kInvalidUID) {
        MyLog("####\tmissing object style: %@", *name);
        return host::kFailure;
    }
    return host::applyObjectStyle(UIDList(item), style);
}

ErrorCode applyObjectStyle(host::IDataBase* db, const UID& uid, const Text& name) {
    return applyObjectStyle(UIDRef(db, uid), name);
}

ErrorCode applyBGColor(const UIDRef& /*item*/, const Text& /*name*/) {
    return host::kFailure;
}

// The invalid UID returned without workspace or name is what makes the by-name colour setters do
// nothing, since the setters by swatch drop it.
UID getColorUID(host::IDataBase* db, const Text& name) {
    const host::IWorkspace* ws = workspaceOf(db);
    return ws == nullptr || !name ? host::kInvalidUID
                                  : ws->FindSwatchByName(host::PMString::fromUtf8(*name).text());
}

Text fillColorNameForFrame(const UIDRef& item) {
    const auto* a = openDB(item.GetDataBase()) ? host::graphicAttributes(item) : nullptr;
    return a == nullptr ? Text() : swatchName(item.GetDataBase(), a->fill);
}

Text strokeColorNameForFrame(const UIDRef& item) {
    const auto* a = openDB(item.GetDataBase()) ? host::graphicAttributes(item) : nullptr;
    return a == nullptr ? Text() : swatchName(item.GetDataBase(), a->stroke);
}

// The invalid swatch is filtered here, where the other three overloads end up, so an unresolved
// name leaves the present fill alone instead of clearing it. The command's result is dropped;
// callers are not told of a failure.
void setFillColor(const UIDList& items, const UID& swatch) {
    if (swatch == host::kInvalidUID) {
        return;
    }
    auto data = attr(host::GraphicAttrCmdData::Attribute::kFill);
    data.uid = swatch;
    processAttr(items, data);
}

void setFillColor(const UIDRef& item, const UID& swatch) {
    setFillColor(UIDList(item), swatch);
}

// The name is looked up once, in the database of the list, and the swatch found is applied to all
// items together.
void setFillColor(const UIDList& items, const Text& name) {
    setFillColor(items, getColorUID(items.GetDataBase(), name));
}

void setFillColor(const UIDRef& item, const Text& name) {
    setFillColor(UIDList(item), name);
}

void setStrokeColor(const UIDList& items, const UID& swatch) {
    if (swatch == host::kInvalidUID) {
        return;
    }
    auto data = attr(host::GraphicAttrCmdData::Attribute::kStroke);
    data.uid = swatch;
    processAttr(items, data);
}

void setStrokeColor(const UIDRef& item, const UID& swatch) {
    setStrokeColor(UIDList(item), swatch);
}

void setStrokeColor(const UIDList& items, const Text& name) {
    setStrokeColor(items, getColorUID(items.GetDataBase(), name));
}

void setStrokeColor(const UIDRef& item, const Text& name) {
    setStrokeColor(UIDList(item), name);
}

// The weight stored on an item can outlive its colour: an item of weight 2 whose stroke swatch is
// "None" reports 0, not 2.
float getStrokeWidth(const UIDRef& item) {
    const auto* a = openDB(item.GetDataBase()) ? host::graphicAttributes(item) : nullptr;
    if (a == nullptr) {
        return 0;
    }
    const Text stroke = swatchName(item.GetDataBase(), a->stroke);
    // No swatch strokes nothing, as "None" does.
    return !stroke || *stroke == "None" ? 0.0f : static_cast<float>(a->strokeWeight);
}

void setStrokeWidth(const UIDRef& item, float weight) {
    // Written as a negated comparison so that NaN is refused along with negative weights; weight <
    // 0 would let NaN through.
    if (!(weight >= 0)) {
        return;
    }
    auto data = attr(host::GraphicAttrCmdData::Attribute::kStrokeWeight);
    data.value = weight;
    processAttr(UIDList(item), data);
}

void setStrokeAlignment(const UIDRef& item, host::PMStrokeAlignment alignment) {
    auto data = attr(host::GraphicAttrCmdData::Attribute::kStrokeAlignment);
    data.alignment = alignment;
    processAttr(UIDList(item), data);
}

// Runs three separate commands, for colour, weight and alignment. If the document has no swatch of
// the chosen name, the colour step does nothing and the other two still run. A weight of 0 picks
// "None", 0.5 picks "Black".
void setStrokeWidth2(const UIDRef& item, float weight) {
    if (!(weight >= 0)) {
        return;
    }
    setStrokeColor(item, Text(weight == 0 ? "None" : "Black"));
    setStrokeWidth(item, weight);
    setStrokeAlignment(item, host::PMStrokeAlignment::kStrokeAlignInside);
}

// The stored radius counts only while the corner effect is the rounded one, so a radius of 12
// under another effect reads as 0.
float cornerRadiusForFrame(const UIDRef& item) {
    const auto* a = openDB(item.GetDataBase()) ? host::graphicAttributes(item) : nullptr;
    return a == nullptr || a->cornerEffect != host::kClass::kCornerEffect
               ? 0.0f
               : static_cast<float>(a->cornerRadius);
}

UID strokerForName(const host::IDocument* doc, const Text& name) {
    const host::IWorkspace* ws = doc == nullptr ? nullptr : doc->workspace();
    return ws == nullptr || !name
               ? host::kInvalidUID
               : ws->FindStrokeTypeByName(host::PMString::fromUtf8(*name).text());
}

// An empty or nil name means "leave the stroke type alone" and succeeds without touching the
// database; only a name that cannot be resolved is an error.
ErrorCode setFrameType(const UIDRef& item, const Text& name) {
    if (!name || name->empty()) {
        return host::kSuccess;
    }
    const host::IDocument* doc =
        openDB(item.GetDataBase()) ? item.GetDataBase()->document() : nullptr;
    const UID type = strokerForName(doc, name);
    if (type == host::kInvalidUID) {
        return host::kFailure;
    }
    auto data = attr(host::GraphicAttrCmdData::Attribute::kStrokeType);
    data.uid = type;
    return processAttr(UIDList(item), data);
}

PMRect textInsetRectForFrame(const UIDRef& frame) {
    const auto* holder = holderOf(frame);
    return holder == nullptr ? PMRect{} : holder->GetInset();
}

// A sum and not one side's value: left 4 and right 6 give 10, the width the insets take from the
// text. After setTextInsetForFrame with 3 it reads 6.
float textInsetForFrame(const UIDRef& frame) {
    const PMRect inset = textInsetRectForFrame(frame);
    return static_cast<float>(inset.left + inset.right);
}

// The first frame answers for the whole story; insets of later frames in the thread are not looked
// at.
float textInsetForStory(const UIDRef& story) {
    const UIDRef frame = firstFrameForStory(story);
    return frame == UIDRef::gNull ? 0.0f : textInsetForFrame(frame);
}

void setTextInsetForFrame(const UIDRef& frame, float inset) {
    if (!openDB(frame.GetDataBase()) ||
        host::setTextInset(UIDList(frame), {inset, inset, inset, inset}) != host::kSuccess) {
        beep();
    }
}

// Set directly on the holder, without a command or a result; a frame without holder is passed over
// silently.
void setVerticalJustificationForFrame(const UIDRef& frame, host::Text::VerticalJustification vj) {
    if (auto* holder = holderOf(frame)) {
        holder->SetVerticalJustification(vj);
    }
}

void setVerticalJustificationForStory(const UIDRef& story, host::Text::VerticalJustification vj) {
    const UIDList frames = frameListForStory(story);
    for (size_t i = 0; i < frames.size(); ++i) {
        setVerticalJustificationForFrame(frames.GetRef(i), vj);
    }
}

int numberOfColumnsForFrame(const UIDRef& frame) {
    const auto* holder = holderOf(frame);
    return holder == nullptr ? 0 : holder->GetColumnCount();
}

// The holder is needed even when a gutter is given, as proof of a text frame. With a gutter of 0
// and a present gutter of 12, 12 is handed to the host again, so only the column count changes.
void setNumberOfColumnsForFrame(const UIDRef& frame, int columns, float gutter) {
    const auto* holder = holderOf(frame);
    const ErrorCode err = holder == nullptr
                              ? host::kFailure
                              : host::setTextColumns(UIDList(frame), columns,
                                                     gutter > 0 ? gutter : holder->GetGutter());
    if (err != host::kSuccess) {
        MyLog("\t####\tsetNumberOfColumns failed!");
    }
}

ErrorCode linkTextFrames(const UIDRef& a, const UIDRef& b, bool flag) {
    if (holderOf(a) == nullptr || holderOf(b) == nullptr) {
        return host::kFailure;
    }
    return host::linkTextFrames(a, b, flag);
}

// Starts at 1 and pairs each frame with its predecessor: A, B, C links A to B, then B to C. The
// order of the list is therefore the order of the text.
ErrorCode linkTextFrames(const UIDList& frames) {
    ErrorCode result = host::kSuccess;
    for (size_t i = 1; i < frames.size(); ++i) {
        result = qv::linkTextFrames(frames.GetRef(i - 1), frames.GetRef(i), false);
    }
    return result;
}

float getYPos(const host::IWaxStrand* strand, int textIndex, float* extra) {
    constexpr float kNoLine = -1000;
    const auto lines = strand == nullptr ? std::nullopt : strand->lines();
    if (!lines) {
        return kNoLine;
    }
    for (const host::IWaxStrand::Line& line : *lines) {
        if (textIndex >= line.start && textIndex < line.end) {
            if (extra != nullptr) {
                *extra = static_cast<float>(line.height);
            }
            return static_cast<float>(line.baseline);
        }
    }
    return kNoLine; // overset or beyond the story: no composed line holds it
}

// The new group is read back from the command's own item list after processing, so the command
// must stay alive until then. An empty list after a successful run is treated like a failure.
UIDRef groupFrames(const UIDList& items) {
    if (items.size() < 2 || !openDB(items.GetDataBase())) {
        return UIDRef::gNull;
    }
    auto cmd = host::createCommand(host::kCmd::kGroup);
    if (cmd != nullptr) {
        cmd->SetItemList(UIDList(items));
        if (host::CmdUtils::ProcessCommand(cmd.get()) == host::kSuccess &&
            !cmd->GetItemList().empty()) {
            return cmd->GetItemList().GetRef(0);
        }
    }
    MyLog("\t####\tgrouping failed!");
    return UIDRef::gNull;
}

// A UIDList carries a single database, so two items from different documents cannot be put into
// one and are refused first.
UIDRef groupFrames(const UIDRef& a, const UIDRef& b) {
    if (a.GetDataBase() != b.GetDataBase()) {
        return UIDRef::gNull;
    }
    return groupFrames(UIDList(a.GetDataBase(), {a.GetUID(), b.GetUID()}));
}

// An empty list returns early because it is no failure and should not be logged as one.
void ungroupFrames(const UIDList& groups) {
    if (groups.empty()) {
        return;
    }
    if (!openDB(groups.GetDataBase()) ||
        processList(host::kCmd::kUngroup, groups) != host::kSuccess) {
        MyLog("\t####\tungrouping failed!");
    }
}

void ungroupFrame(const UIDRef& group) {
    if (group.GetDataBase() == nullptr || group.GetUID() == host::kInvalidUID) {
        return;
    }
    ungroupFrames(UIDList(group));
}

// The cut works on the selection, so the item must belong to the document the active selection is
// in. Once the first checks pass, the user's earlier selection is cleared and is not restored,
// even if the item then cannot be selected or cut.
ErrorCode cutFrame(const UIDRef& item) {
    host::ISelectionManager* selection = host::activeSelection();
    if (selection == nullptr || !openDB(item.GetDataBase()) ||
        selection->document().GetDataBase() != item.GetDataBase() || !host::isPageItem(item)) {
        return host::kSuccess; // it cannot become the selection: nothing is cut
    }
    selection->DeselectAll();
    if (selection->Select(UIDList(item), 0, 0) != host::kSuccess || !selection->CanCut()) {
        return host::kSuccess;
    }
    return selection->Cut();
}

ErrorCode pasteFrame() {
    host::ISelectionManager* selection = host::activeSelection();
    if (selection == nullptr || !selection->CanPaste()) {
        return host::kSuccess;
    }
    return selection->Paste();
}

// Adds the offset to both opposite corners, so the size stays: 10, 20, 110, 70 moved by 5, -5
// becomes 15, 15, 115, 65. Reading and writing use the same flag, to keep both in the same kind of
// bounds.
ErrorCode offsetFrame(const UIDRef& item, const host::PMReal& dx, const host::PMReal& dy) {
    PMRect bounds = boundsForFrame(item, false);
    bounds = {bounds.left + dx, bounds.top + dy, bounds.right + dx, bounds.bottom + dy};
    return setBoundsForFrame(item, bounds, false);
}

void moveFrameBy(const UIDRef& item, float dx, float dy) {
    // The explicit PMReal values select the overload below; plain floats would call this function
    // again without end.
    moveFrameBy(item, host::PMReal(dx), host::PMReal(dy));
}

void moveFrameBy(const UIDRef& item, const host::PMReal& dx, const host::PMReal& dy) {
    if (item.GetDataBase() == nullptr || item.GetUID() == host::kInvalidUID) {
        return;
    }
    moveFramesBy(UIDList(item), dx, dy);
}

ErrorCode moveFramesBy(const UIDList& items, const host::PMReal& dx, const host::PMReal& dy) {
    if (!openDB(items.GetDataBase())) {
        return host::kFailure;
    }
    return host::moveItemsBy(items, {dx, dy});
}

// Turns the target into an offset from the present top-left corner: left 36 and x 50 give a move
// of 14. The bounds must be read before the move, as the offset depends on them.
void moveFrameTo(const UIDRef& item, const host::PMReal& x, const host::PMReal& y) {
    const PMRect bounds = boundsForFrame(item, false);
    MyLog("moveFrame: [%.1f %.1f] --> [%.1f %.1f]", bounds.left, bounds.top, x, y);
    moveFrameBy(item, x - bounds.left, y - bounds.top);
}

void moveFrameTo(const UIDRef& item, const host::PMPoint& to) {
    moveFrameTo(item, to.x, to.y);
}

UIDRef createRectangle(const UIDRef& parent, const PMRect& bounds,
                       host::INewPageItemCmdData::GraphicAttrType attrType) {
    if (!openDB(parent.GetDataBase())) {
        return UIDRef::gNull;
    }
    return host::newRectangle(parent, bounds, attrType);
}

// Opens groups one level only: a group inside a group is listed by its uid, without its members.
void dumpUIDs(const UIDList* items) {
    if (items == nullptr) {
        return;
    }
    for (size_t i = 0; i < items->size(); ++i) {
        const UIDRef item = items->GetRef(i);
        MyLog("\tuid: %ld", static_cast<int64_t>(item.GetUID()));
        if (qv::isGroupFrame(item)) {
            for (UID child :
                 item.GetDataBase()->instantiate(item.GetUID())->hierarchy()->children()) {
                MyLog("\t\tuid: %ld", static_cast<int64_t>(child));
            }
        }
    }
}

void dumpUID(const UIDRef& item) {
    const UIDList list(item);
    dumpUIDs(&list);
}

void dumpUID(const UID& uid) {
    MyLog("uid: %d", static_cast<int32_t>(uid));
}

} // namespace qv
