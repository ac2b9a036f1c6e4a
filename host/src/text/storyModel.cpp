/*
 * Creates, copies, merges and deletes stories while keeping four records in agreement: the
 * document's story list, each story's thread of holders, the items it owns and the story UID
 * stored in holders and inline wrappers. Copying and moving take a snapshot of the source, put its
 * text in through insertPiece, and then add the anchored items at shifted indexes through
 * addEntries. A CopySession passed through the copy functions lets copied frames find their place
 * in the thread. linkTextFrames checks for cycles before it joins two stories.
 */
#include "text/storyModel.h"

#include "host/IDocument.h"
#include "host/IInlineWrapper.h"
#include "host/IMultiColumnItem.h"
#include "host/ITextModel.h"
#include "host/pageItemUtils.h"
#include "model/model.h"

#include <algorithm>
#include <set>

namespace host::detail {

namespace {

// Nesting of frames anchored in stories anchored in frames; deeper chains are refused.
constexpr int32_t kMaxInlineDepth = 64;

// A story's content taken by value, so a copy still works when the source changes meanwhile.
struct StoryContent {
    std::u16string text;
    std::vector<TextRun> charRuns;
    std::vector<TextRun> paraRuns;
    // Indexes count from the start of the source text, so they need the insert position added when
    // the text lands further along.
    std::vector<OwnedItemEntry> strand;
};

StoryContent contentOf(const ITextModel& story) {
    return {story.text(), story.charRuns(), story.paraRuns(), story.ownedItems()};
}

// Changes only the wrapper's side of the link; the caller must also put the item into the story's
// owned items.
void retarget(IDataBase* db, UID wrapper, UID story) {
    if (auto* w = db->instantiate<IInlineWrapper>(wrapper)) {
        w->SetStoryUID(story);
    }
}

// Text [0, length) of the content goes before dst's final return; runs follow it.
int32_t insertPiece(const StoryContent& src, int32_t length, ITextModel& dst) {
    // This is the index of dst's final return: 2 for "ab\r". It is also the result, the offset
    // callers add to the indexes of anchored items; -1 means the text was not inserted.
    const int32_t pos = dst.TotalLength() - 1;
    // True when dst's last paragraph is empty, as in "\r" or "ab\r\r".
    const bool startsParagraph = pos == 0 || dst.charAt(pos - 1) == u'\r';
    if (dst.insert(pos, std::u16string_view(src.text).substr(0, static_cast<size_t>(length))) !=
        kSuccess) {
        return -1;
    }
    for (const TextRun& run : src.charRuns) {
        // Runs are clipped to the inserted length, as the source's last run also covers its final
        // return. With length 7 a run 3-8 becomes 3-7, and a run holding only the return is
        // skipped.
        const int32_t end = std::min(run.start + run.length, length);
        if (run.start < end) {
            dst.applyCharStyle(pos + run.start, end - run.start, run.style);
        }
    }
    // The first piece paragraph continues dst's last one unless that one was empty.
    for (int32_t i = 0; i < length; ++i) {
        // With "x\ry\r" put into "ab\r", length is 3 and pos is 2. The x joins the paragraph "ab"
        // and keeps that style, while y at i = 2 starts a paragraph and is styled at 4.
        if (i == 0 ? startsParagraph : src.text[static_cast<size_t>(i) - 1] == u'\r') {
            const auto run =
                std::find_if(src.paraRuns.begin(), src.paraRuns.end(), [i](const TextRun& r) {
                    return i >= r.start && i < r.start + r.length;
                });
            dst.applyParaStyle(pos + i, 0, run == src.paraRuns.end() ? kInvalidUID : run->style);
        }
    }
    return pos;
}

// setOwnedItems takes the whole list, so the new entries are merged with the present ones and
// sorted by index. Their indexes must refer to the text after the insertion.
void addEntries(ITextModel& dst, std::vector<OwnedItemEntry> added) {
    std::vector<OwnedItemEntry> all = dst.ownedItems();
    all.insert(all.end(), added.begin(), added.end());
    std::sort(all.begin(), all.end(),
              [](const OwnedItemEntry& a, const OwnedItemEntry& b) { return a.index < b.index; });
    dst.setOwnedItems(std::move(all));
}

// Searches depth first through both kinds of nesting: the items anchored in the story a holder
// shows, and the children in the page-item hierarchy. Each step of either kind adds one to the
// depth.
bool showsStory(const IDataBase* db, UID item, UID story, int32_t depth, std::set<UID>& seen) {
    // Too deep counts as "shows the story", so that linkTextFrames refuses the link. An item met
    // before answers false, because its first visit already covers it; this also ends loops.
    if (depth > kMaxInlineDepth || !seen.insert(item).second) {
        return depth > kMaxInlineDepth;
    }
    const Object* object = db->instantiate(item);
    if (object == nullptr) {
        return false;
    }
    if (const auto* holder = dynamic_cast<const IMultiColumnItem*>(object)) {
        if (holder->GetStoryUID() == story) {
            return true;
        }
        if (const auto* shown = db->instantiate<ITextModel>(holder->GetStoryUID())) {
            for (const OwnedItemEntry& entry : shown->ownedItems()) {
                if (showsStory(db, entry.item, story, depth + 1, seen)) {
                    return true;
                }
            }
        }
    }
    if (const IHierarchy* h = object->hierarchy()) {
        for (UID child : h->children()) {
            if (showsStory(db, child, story, depth + 1, seen)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

ITextModel* newStory(IDataBase* db) {
    auto* story = db->create<ITextModel>();
    if (story != nullptr) {
        // Without a document the story is still created, but it is on no list.
        if (IDocument* doc = db->document()) {
            doc->stories().push_back(story->GetUID());
        }
    }
    return story;
}

void deleteStoryObject(IDataBase* db, UID story) {
    auto* s = db->instantiate<ITextModel>(story);
    if (s == nullptr) {
        return;
    }
    // The list is copied and the story's own cleared first, so the loop does not depend on a list
    // that deletions might change, and the story does not name items already deleted.
    const std::vector<OwnedItemEntry> anchored = s->ownedItems();
    s->setOwnedItems({});
    for (const OwnedItemEntry& entry : anchored) {
        deletePageItem(db, entry.item);
    }
    if (IDocument* doc = db->document()) {
        std::erase(doc->stories(), story);
    }
    db->remove(story);
}

// Only the thread list changes; the holder keeps its story UID, so a caller that keeps the holder
// must set a new one.
void unthreadHolder(IDataBase* db, UID holder) {
    const auto* h = db->instantiate<IMultiColumnItem>(holder);
    auto* story = h == nullptr ? nullptr : db->instantiate<ITextModel>(h->GetStoryUID());
    if (story == nullptr) {
        return;
    }
    std::erase(story->textHolders(), holder);
    if (story->textHolders().empty()) {
        deleteStoryObject(db, story->GetUID());
    }
}

void threadCopiedHolder(IDataBase* db, UID copy, UID original, CopySession& session) {
    // Recorded before any early return, since later copies are placed by comparing the originals
    // of those already threaded.
    session.holderSources[copy] = original;
    const auto* copyHolder = db->instantiate<IMultiColumnItem>(copy);
    const auto* originalHolder = db->instantiate<IMultiColumnItem>(original);
    auto* story =
        copyHolder == nullptr ? nullptr : db->instantiate<ITextModel>(copyHolder->GetStoryUID());
    const auto* source = originalHolder == nullptr
                             ? nullptr
                             : db->instantiate<ITextModel>(originalHolder->GetStoryUID());
    if (story == nullptr) {
        return;
    }
    // The place of an original in the source thread. One that is not listed ranks after all the
    // others; without a source every rank is 0 and copies are appended.
    const auto rank = [&](UID originalUID) {
        if (source == nullptr) {
            return std::ptrdiff_t{0};
        }
        const auto& list = source->textHolders();
        return std::find(list.begin(), list.end(), originalUID) - list.begin();
    };
    auto& thread = story->textHolders();
    const auto mine = rank(original);
    // The copy goes before the first threaded copy whose original comes later. If originals run A,
    // B, C and C was copied first, a copy of A has rank 0 against 2 and goes in front. Holders the
    // session does not know are passed over.
    auto at = std::find_if(thread.begin(), thread.end(), [&](UID existing) {
        const auto found = session.holderSources.find(existing);
        return found != session.holderSources.end() && rank(found->second) > mine;
    });
    thread.insert(at, copy);
}

// The copy is pointed at the story but not yet in its owned items; callers add it, and drop the
// entry when the result is kInvalidUID.
UID copyInline(IDataBase* db, UID wrapper, UID story, CopySession& session) {
    const UID copy = copyPageItem(db, wrapper, kInvalidUID, session);
    retarget(db, copy, story);
    return copy;
}

void replaceStoryContent(IDataBase* db, const ITextModel& src, ITextModel& dst,
                         CopySession& session) {
    if (&src == &dst) {
        return;
    }
    const StoryContent content = contentOf(src);
    std::vector<OwnedItemEntry> copies;
    for (const OwnedItemEntry& entry : content.strand) {
        const UID copy = copyInline(db, entry.item, dst.GetUID(), session);
        if (copy != kInvalidUID) {
            copies.push_back({entry.index, copy, entry.extra});
        }
    }
    const std::vector<OwnedItemEntry> old = dst.ownedItems();
    // Text comes first because the runs and the owned items carry indexes into it. The old items
    // were read beforehand, as this list is about to be replaced.
    dst.SetText(content.text);
    dst.setRuns(content.charRuns, content.paraRuns);
    dst.setOwnedItems(std::move(copies));
    // Last, since a frame anchored in dst may be all that shows src.
    for (const OwnedItemEntry& entry : old) {
        deletePageItem(db, entry.item);
    }
}

void appendStoryCopy(IDataBase* db, const ITextModel& src, ITextModel& dst, CopySession& session) {
    const StoryContent content = contentOf(src);
    // The final return is left out, so a source holding only "\r" has length 0 and changes
    // nothing.
    const int32_t length = static_cast<int32_t>(content.text.size()) - 1;
    if (length <= 0) {
        return;
    }
    // The text goes in before any inline is copied, so a failed insertion leaves no copied items
    // without an owner.
    const int32_t pos = insertPiece(content, length, dst);
    if (pos < 0) {
        return;
    }
    std::vector<OwnedItemEntry> copies;
    for (const OwnedItemEntry& entry : content.strand) {
        const UID copy = copyInline(db, entry.item, dst.GetUID(), session);
        if (copy != kInvalidUID) {
            // An item at index 3 of the source lands at 5 when the text was inserted at 2.
            copies.push_back({pos + entry.index, copy, entry.extra});
        }
    }
    addEntries(dst, std::move(copies));
}

void moveStoryText(IDataBase* db, ITextModel& src, ITextModel& dst) {
    if (&src == &dst) {
        return;
    }
    const StoryContent content = contentOf(src);
    const int32_t length = static_cast<int32_t>(content.text.size()) - 1;
    if (length <= 0) {
        return;
    }
    const int32_t pos = insertPiece(content, length, dst);
    if (pos < 0) {
        return;
    }
    std::vector<OwnedItemEntry> moved;
    for (const OwnedItemEntry& entry : content.strand) {
        // The items themselves are neither copied nor deleted; only their story UID and the lists
        // that own them change.
        retarget(db, entry.item, dst.GetUID());
        moved.push_back({pos + entry.index, entry.item, entry.extra});
    }
    addEntries(dst, std::move(moved));
    // The source no longer owns them, so its text goes without deleting them.
    src.setOwnedItems({});
    src.remove(0, length);
}

// Each call starts with an empty set of visited items, so results do not depend on earlier
// searches.
bool itemShowsStory(const IDataBase* db, UID item, UID story) {
    std::set<UID> seen;
    return showsStory(db, item, story, 0, seen);
}

// Looks only at what is anchored in the story; whether the story is itself `other` is for the
// caller to test, as linkTextFrames does.
bool inlinesShow(const IDataBase* db, const ITextModel& story, UID other) {
    for (const OwnedItemEntry& entry : story.ownedItems()) {
        if (itemShowsStory(db, entry.item, other)) {
            return true;
        }
    }
    return false;
}

ErrorCode linkTextFrames(IDataBase* db, UID a, UID b) {
    auto* ha = db->instantiate<IMultiColumnItem>(textHolderForFrame(UIDRef(db, a)));
    auto* hb = db->instantiate<IMultiColumnItem>(textHolderForFrame(UIDRef(db, b)));
    auto* sa = ha == nullptr ? nullptr : db->instantiate<ITextModel>(ha->GetStoryUID());
    auto* sb = hb == nullptr ? nullptr : db->instantiate<ITextModel>(hb->GetStoryUID());
    if (sa == nullptr || sb == nullptr) {
        return kInvalidItem;
    }
    // b's holder must be the only one in its thread, since the story is deleted below and other
    // holders would be left pointing at it. Anchoring is tested both ways, because either story
    // may contain the other's frame. All tests precede the first change, so a refusal leaves both
    // stories as they were.
    if (sa == sb || sb->textHolders() != std::vector<UID>{hb->GetUID()} ||
        inlinesShow(db, *sa, sb->GetUID()) || inlinesShow(db, *sb, sa->GetUID())) {
        return kNotAllowed;
    }
    moveStoryText(db, *sb, *sa);
    // Both sides of the link must change: innerFrames skips a listed holder whose story UID
    // differs.
    hb->SetStoryUID(sa->GetUID());
    sa->textHolders().push_back(hb->GetUID());
    sb->textHolders().clear();
    deleteStoryObject(db, sb->GetUID());
    return kSuccess;
}

} // namespace host::detail
