/*
 * Copies page item trees between two databases in separate passes: collect() gathers source UIDs,
 * copy() clones them and records old and new UIDs in map_, and fix() then rewrites the references
 * inside the clones. References to copied objects go through mapped(), while swatches, styles and
 * stroke types are looked up by name in the target workspace. Frames and stories refer to each
 * other, so no clone can be completed until all of them have UIDs. Gathering everything first also
 * means a refused item stops the work before the target is touched.
 */
#include "model/crossCopy.h"

#include "model/model.h"
#include "text/storyModel.h"

#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IGraphicItem.h"
#include "host/IInlineWrapper.h"
#include "host/ILink.h"
#include "host/IMultiColumnItem.h"
#include "host/ISplineItem.h"
#include "host/IStrokeType.h"
#include "host/IStyle.h"
#include "host/ISwatch.h"
#include "host/ITextModel.h"
#include "host/IWorkspace.h"

#include <algorithm>
#include <map>
#include <set>

namespace host::detail {

namespace {

// Nested groups and inline frames deeper than this are no document a user made.
constexpr int kMaxDepth = 256;

// One instance serves one copy: collect() for each root, then copy() once, then mapped() to find
// the results. The collect() calls share seen_, so overlapping trees are gathered once.
class CrossCopy {
public:
    CrossCopy(const IDataBase* source, IDataBase* target) : src_(source), dst_(target) {}

    // Gathers the objects to copy; false for anything that is no page item tree.
    bool collect(UID uid, int depth) {
        if (depth > kMaxDepth || uid == kInvalidUID) {
            return false;
        }
        // A UID met before counts as success, so an object reached by two paths is cloned once and
        // a loop in the data comes to an end.
        if (!seen_.insert(uid).second) {
            return true;
        }
        const Object* object = src_->instantiate(uid);
        if (object == nullptr) {
            return false;
        }
        order_.push_back(uid);
        if (const IHierarchy* h = object->hierarchy()) {
            for (UID child : h->children()) {
                if (!collect(child, depth + 1)) {
                    return false;
                }
            }
        }
        // The whole story comes along even when just one of its frames is copied. A holder whose
        // story does not instantiate makes the collection fail.
        if (const auto* holder = dynamic_cast<const IMultiColumnItem*>(object)) {
            return collectStory(holder->GetStoryUID(), depth);
        }
        if (const auto* graphic = dynamic_cast<const IGraphicItem*>(object)) {
            // A missing link is tolerated: the graphic is still copied, and fix() later gives it
            // the invalid UID.
            if (src_->instantiate<ILink>(graphic->GetLinkUID()) != nullptr) {
                seen_.insert(graphic->GetLinkUID());
                order_.push_back(graphic->GetLinkUID());
            }
        }
        return true;
    }

    // Clones everything gathered under fresh UIDs, then points the copies at each other.
    bool copy() {
        for (UID uid : order_) {
            Object* made = dst_->insert(src_->instantiate(uid)->clone(), dst_->GetNextUID());
            if (made == nullptr) {
                return false;
            }
            map_[uid] = made->GetUID();
        }
        // Needs a second loop, since a parent refers to children that stand later in order_ and
        // have no new UID while the parent is being cloned.
        for (UID uid : order_) {
            fix(*dst_->instantiate(map_.at(uid)));
        }
        // Link queries read the document's own list, so a cloned link left out of it would exist
        // without being found. Stories are entered in their list in the same way.
        IDocument* doc = dst_->document();
        for (UID uid : order_) {
            const ClassID c = src_->GetClass(uid);
            if (doc != nullptr && c == kClass::kStory) {
                doc->stories().push_back(map_.at(uid));
            } else if (doc != nullptr && c == kClass::kLink) {
                doc->links().push_back(map_.at(uid));
            }
        }
        return true;
    }

    // Gives the invalid UID for anything that was not gathered, which is how fix() drops
    // references that lead out of the copied set.
    UID mapped(UID uid) const {
        const auto it = map_.find(uid);
        return it == map_.end() ? kInvalidUID : it->second;
    }

private:
    bool collectStory(UID story, int depth) {
        if (!seen_.insert(story).second) {
            return true;
        }
        const auto* text = src_->instantiate<ITextModel>(story);
        if (text == nullptr) {
            return false;
        }
        order_.push_back(story);
        // Inlines count as one level deeper, so stories nested through inlines share the depth
        // limit with nested groups.
        for (const OwnedItemEntry& entry : text->ownedItems()) {
            if (!collect(entry.item, depth + 1)) {
                return false;
            }
        }
        return true;
    }

    void fix(Object& object) {
        if (IHierarchy* h = object.hierarchy()) {
            // The parent of a top item usually lies outside the copied set and becomes the invalid
            // UID; copyItemsToDatabase() attaches the item afterwards.
            h->setParentUID(mapped(h->GetParentUID()));
            // Taken as a copy because the list is cleared and refilled below. With 4 mapped to 20
            // and 7 to 21, the children {4, 7} become {20, 21} in the same order.
            const std::vector<UID> children = h->children();
            h->clearChildren();
            for (UID child : children) {
                if (mapped(child) != kInvalidUID) {
                    h->insertChild(mapped(child));
                }
            }
        }
        if (auto* spline = dynamic_cast<ISplineItem*>(&object)) {
            GraphicAttributes& a = spline->attributes();
            // These UIDs belong to the source workspace, which is not gathered, so mapped() could
            // not resolve them and the lookups by name take its place.
            a.fill = swatch(a.fill);
            a.stroke = swatch(a.stroke);
            a.strokeType = strokeType(a.strokeType);
            spline->SetObjectStyle(objectStyle(spline->GetObjectStyle()));
        } else if (auto* holder = dynamic_cast<IMultiColumnItem*>(&object)) {
            holder->SetStoryUID(mapped(holder->GetStoryUID()));
        } else if (auto* graphic = dynamic_cast<IGraphicItem*>(&object)) {
            graphic->SetLinkUID(mapped(graphic->GetLinkUID()));
        } else if (auto* link = dynamic_cast<ILink*>(&object)) {
            link->SetItemUID(mapped(link->GetItemUID()));
        } else if (auto* wrapper = dynamic_cast<IInlineWrapper*>(&object)) {
            wrapper->SetStoryUID(mapped(wrapper->GetStoryUID()));
        } else if (auto* story = dynamic_cast<ITextModel*>(&object)) {
            fixStory(*story);
        }
    }

    void fixStory(ITextModel& story) {
        std::vector<TextRun> charRuns = story.charRuns();
        for (TextRun& run : charRuns) {
            // Start and length stay as they are, because the text is cloned unchanged; only the
            // style UID has to be translated.
            run.style = style(run.style, 0);
        }
        std::vector<TextRun> paraRuns = story.paraRuns();
        for (TextRun& run : paraRuns) {
            run.style = style(run.style, 0);
        }
        story.setRuns(std::move(charRuns), std::move(paraRuns));
        std::vector<OwnedItemEntry> strand = story.ownedItems();
        for (OwnedItemEntry& entry : strand) {
            // The anchor index stays valid for the same reason. collectStory() has gathered the
            // owned items, so they have copies to point to.
            entry.item = mapped(entry.item);
        }
        story.setOwnedItems(std::move(strand));
        // Only the copied frames show the copy, in the order the original had them.
        std::vector<UID> holders;
        for (UID holder : story.textHolders()) {
            if (mapped(holder) != kInvalidUID) {
                holders.push_back(mapped(holder));
            }
        }
        story.textHolders() = std::move(holders);
    }

    IWorkspace* targetWorkspace() const {
        const IDocument* doc = dst_->document();
        return doc == nullptr ? nullptr : doc->workspace();
    }

    UID swatch(UID uid) {
        const auto* s = src_->instantiate<ISwatch>(uid);
        IWorkspace* ws = targetWorkspace();
        if (s == nullptr || ws == nullptr) {
            return kInvalidUID;
        }
        // Only the name decides: a target swatch of the same name is used even if its color
        // differs.
        if (const UID found = ws->FindSwatchByName(s->GetName().text())) {
            return found;
        }
        auto copy = s->clone();
        Object* made = dst_->insert(std::move(copy), dst_->GetNextUID());
        if (made == nullptr) {
            return kInvalidUID;
        }
        // Once listed, the copy is found by the next lookup of this name, so ten items sharing one
        // swatch add it once.
        ws->swatches().push_back(made->GetUID());
        return made->GetUID();
    }

    UID strokeType(UID uid) const {
        const auto* t = src_->instantiate<IStrokeType>(uid);
        const IWorkspace* ws = targetWorkspace();
        return t == nullptr || ws == nullptr ? kInvalidUID
                                             : ws->FindStrokeTypeByName(t->GetName().text());
    }

    UID objectStyle(UID uid) const {
        const auto* s = src_->instantiate<IStyle>(uid);
        const IWorkspace* ws = targetWorkspace();
        return s == nullptr || ws == nullptr
                   ? kInvalidUID
                   : ws->FindStyleByName(StyleKind::kObject, s->GetName().text());
    }

    // Character and paragraph styles: by name, else a copy based on the copy of its base.
    UID style(UID uid, int depth) {
        const auto* s = src_->instantiate<IStyle>(uid);
        IWorkspace* ws = targetWorkspace();
        if (s == nullptr || ws == nullptr || depth > kMaxDepth) {
            return kInvalidUID;
        }
        if (const UID found = ws->FindStyleByName(s->kind(), s->GetName().text())) {
            return found;
        }
        auto copy = std::make_unique<IStyle>(s->kind());
        copy->SetName(s->GetName());
        // The attributes arrive with the source's color UID, which must be replaced before the
        // style is inserted. An unset color stays unset.
        copy->attributes() = s->attributes();
        copy->attributes().color = s->attributes().color
                                       ? std::optional<UID>(swatch(*s->attributes().color))
                                       : std::nullopt;
        // The base is resolved before the style itself is inserted: for C based on B based on A,
        // with none in the target, A is added first, then B, then C. A base that does not
        // instantiate ends the chain with the invalid UID.
        copy->SetBasedOn(style(s->GetBasedOn(), depth + 1));
        Object* made = dst_->insert(std::move(copy), dst_->GetNextUID());
        if (made == nullptr) {
            return kInvalidUID;
        }
        ws->styles(s->kind()).push_back(made->GetUID());
        return made->GetUID();
    }

    const IDataBase* src_;
    IDataBase* dst_;
    std::set<UID> seen_;
    std::vector<UID> order_;
    // From source UID to target UID; filled by copy(), so mapped() finds nothing before that.
    std::map<UID, UID> map_;
};

} // namespace

UIDList copyItemsToDatabase(const UIDList& items, IDataBase* target, UID targetLayer) {
    UIDList made(target);
    const IDataBase* source = items.GetDataBase();
    // Source and target must be two different valid databases; otherwise the result is empty and
    // nothing is touched.
    if (source == nullptr || !source->IsValid() || target == nullptr || !target->IsValid() ||
        source == target) {
        return made;
    }
    CrossCopy copy(source, target);
    for (UID uid : items.uids()) {
        const Object* object = source->instantiate(uid);
        const ClassID c = object == nullptr ? 0 : object->GetClass();
        // Only spline items and groups may be roots; other kinds are copied when they are reached
        // from one. A UID that does not instantiate is refused as well.
        if ((c != kClass::kSplineItem && c != kClass::kGroup) || !copy.collect(uid, 0)) {
            return made;
        }
    }
    if (!copy.copy()) {
        return made;
    }
    for (UID uid : items.uids()) {
        const UID item = copy.mapped(uid);
        // The Location() test keeps one entry per copy when the same UID is passed in twice.
        if (item != kInvalidUID && made.Location(item) < 0) {
            // Same spread coordinates: the item keeps its bounds under the new layer.
            target->instantiate(item)->hierarchy()->setParentUID(kInvalidUID);
            // Without a target layer the copies are left with no parent but are still returned.
            if (targetLayer != kInvalidUID) {
                attach(target, targetLayer, item);
            }
            made.Append(item);
        }
    }
    return made;
}

} // namespace host::detail
