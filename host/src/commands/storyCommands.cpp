/*
 * Builds the commands that create, copy, move, append and delete stories, thread text frames, and
 * set their columns and insets. makeStoryCommand picks the command for a ClassID; Do then reads
 * the item list and, where there is one, the command's data object. The commands check items and
 * ranges and report failures as error codes, while helpers such as moveStoryText and
 * linkTextFrames do the work on the text. The two-story commands share one class and differ in the
 * function they are given.
 */
#include "commands/commandFactories.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IMultiColumnItem.h"
#include "host/ITextModel.h"
#include "host/pageItemUtils.h"
#include "model/model.h"
#include "text/storyModel.h"

#include <cmath>
#include <set>

// Commands on stories and text frames. Each checks everything before it changes anything.
namespace host::detail {

namespace {

// Columns one text frame may have; as many as a document file accepts.
constexpr int32_t kMaxColumns = 40;

// A valid database without a document is refused as well.
bool openDB(const IDataBase* db) {
    return db != nullptr && db->IsValid() && db->document() != nullptr;
}

// The database is dereferenced unchecked, so openDB must have accepted it first. An index past the
// end gives null.
ITextModel* storyAt(const UIDList& items, size_t index) {
    return index < items.size() ? items.GetDataBase()->instantiate<ITextModel>(items[index])
                                : nullptr;
}

// Source and destination stories of a two-story command.
bool twoStories(const UIDList& items, ITextModel*& src, ITextModel*& dst) {
    // openDB has to come first because storyAt relies on it. The same story given twice passes
    // here; moveText tests for that itself.
    if (!openDB(items.GetDataBase()) || items.size() != 2) {
        return false;
    }
    src = storyAt(items, 0);
    dst = storyAt(items, 1);
    return src != nullptr && dst != nullptr;
}

class CreateStoryCmd : public Command {
public:
    CreateStoryCmd() : Command(kCmd::kCreateStory, PMString(u"New story")) {}
    TargetDocData* targetDocData() override { return &data_; }
    // A database named in the data wins over that of the item list.
    IDataBase* GetTargetDataBase() override {
        return data_.doc.GetDataBase() != nullptr ? data_.doc.GetDataBase()
                                                  : GetItemList().GetDataBase();
    }

protected:
    ErrorCode Do() override {
        IDataBase* db = GetTargetDataBase();
        if (!openDB(db)) {
            return kInvalidItem;
        }
        ITextModel* story = newStory(db);
        if (story == nullptr) {
            return kFailure;
        }
        setMade(UIDList(story->GetRef()));
        return kSuccess;
    }

private:
    TargetDocData data_;
};

// A command on a source and a destination story (item list [src, dst]).
class TwoStoryCmd : public Command {
public:
    using Work = ErrorCode (*)(IDataBase* db, ITextModel& src, ITextModel& dst);
    // One class serves several ids, so the id, name and function must be passed in together. The
    // function must not be null, since Do calls it unchecked.
    TwoStoryCmd(ClassID classID, PMString name, Work work)
        : Command(classID, std::move(name)), work_(work) {}

protected:
    ErrorCode Do() override {
        ITextModel* src = nullptr;
        ITextModel* dst = nullptr;
        // The work functions take references, so both pointers must be known to be non-null here.
        if (!twoStories(GetItemList(), src, dst)) {
            return kInvalidItem;
        }
        return work_(GetItemList().GetDataBase(), *src, *dst);
    }

private:
    Work work_;
};

ErrorCode copyStory(IDataBase* db, ITextModel& src, ITextModel& dst) {
    // The session lives for one call, so nothing recorded in it carries over to the next copy.
    CopySession session;
    replaceStoryContent(db, src, dst, session);
    return kSuccess;
}

ErrorCode appendStory(IDataBase* db, ITextModel& src, ITextModel& dst) {
    CopySession session;
    appendStoryCopy(db, src, dst, session);
    return kSuccess;
}

ErrorCode moveText(IDataBase* db, ITextModel& src, ITextModel& dst) {
    // An inline of src that shows dst would end up inside itself.
    if (&src == &dst || inlinesShow(db, src, dst.GetUID())) {
        return kNotAllowed;
    }
    moveStoryText(db, src, dst);
    return kSuccess;
}

// Deletes the stories with the text frames that show them.
class DeleteStoryCmd : public Command {
public:
    DeleteStoryCmd() : Command(kCmd::kDeleteStory, PMString(u"Delete story")) {}

protected:
    ErrorCode Do() override {
        const UIDList& items = GetItemList();
        if (!openDB(items.GetDataBase()) || items.empty()) {
            return kInvalidItem;
        }
        IDataBase* db = items.GetDataBase();
        // All items are looked up before the first deletion: one item that is no story makes the
        // command fail with nothing deleted.
        for (size_t i = 0; i < items.size(); ++i) {
            if (storyAt(items, i) == nullptr) {
                return kInvalidItem;
            }
        }
        // The set drops repeats, so a story listed twice is deleted once: [7, 7, 9] becomes {7,
        // 9}. Stories go in UID order, not list order.
        const std::set<UID> going(items.uids().begin(), items.uids().end());
        for (UID uid : going) {
            const auto* story = db->instantiate<ITextModel>(uid);
            if (story == nullptr) {
                continue; // gone with a frame deleted before
            }
            // Deleting frames may change the story's own list, so the loop walks a copy.
            const std::vector<UID> holders = story->textHolders();
            for (UID holder : holders) {
                const Object* h = db->instantiate(holder);
                // Each holder is looked up afresh, as an earlier deletion may have taken it along.
                // What gets deleted is the holder's parent in the hierarchy, not the holder.
                if (h != nullptr && db->instantiate(h->hierarchy()->GetParentUID()) != nullptr) {
                    deletePageItem(db, h->hierarchy()->GetParentUID());
                }
            }
            deleteStoryObject(db, uid);
        }
        return kSuccess;
    }
};

// Threads frame b after frame a: b's frames join a's story and b's text is appended to it.
class LinkTextFramesCmd : public Command {
public:
    LinkTextFramesCmd() : Command(kCmd::kLinkTextFrames, PMString(u"Thread frames")) {}

protected:
    ErrorCode Do() override {
        const UIDList& items = GetItemList();
        if (!openDB(items.GetDataBase()) || items.size() != 2) {
            return kInvalidItem;
        }
        // The order of the items matters: [a, b] puts b after a. The frames are not checked here;
        // the helper's error code is passed on as it is.
        return linkTextFrames(items.GetDataBase(), items[0], items[1]);
    }
};

// The multi-column items of a list of text frames; false when one is no text frame.
bool holdersOf(const UIDList& items, std::vector<IMultiColumnItem*>& out) {
    if (!openDB(items.GetDataBase()) || items.empty()) {
        return false;
    }
    for (size_t i = 0; i < items.size(); ++i) {
        // The listed item is the frame, but columns and insets are set on a separate object that
        // is found through it.
        auto* holder =
            items.GetDataBase()->instantiate<IMultiColumnItem>(textHolderForFrame(items.GetRef(i)));
        // On false, out may already contain the holders of earlier items; the callers return
        // without using them.
        if (holder == nullptr) {
            return false;
        }
        out.push_back(holder);
    }
    return true;
}

class SetTextColumnsCmd : public Command {
public:
    SetTextColumnsCmd() : Command(kCmd::kSetTextColumns, PMString(u"Text columns")) {}
    TextFrameCmdData* textFrameData() override { return &data_; }

protected:
    ErrorCode Do() override {
        std::vector<IMultiColumnItem*> holders;
        if (!holdersOf(GetItemList(), holders)) {
            return kInvalidItem;
        }
        // Both ends of the range are allowed: 1 and 40 columns pass, 0 and 41 do not. NaN needs
        // the isfinite test because NaN < 0 is false. A gutter of 0 is valid.
        if (data_.columns < 1 || data_.columns > kMaxColumns || !std::isfinite(data_.gutter) ||
            data_.gutter < 0) {
            return kOutOfRange;
        }
        for (IMultiColumnItem* holder : holders) {
            holder->SetColumnCount(data_.columns);
            holder->SetGutter(data_.gutter);
            // syncColumns is given only the holder, so the new count and gutter must be set before
            // it runs.
            syncColumns(holder);
        }
        return kSuccess;
    }

private:
    TextFrameCmdData data_;
};

class SetTextInsetCmd : public Command {
public:
    SetTextInsetCmd() : Command(kCmd::kSetTextInset, PMString(u"Text inset")) {}
    TextFrameCmdData* textFrameData() override { return &data_; }

protected:
    ErrorCode Do() override {
        std::vector<IMultiColumnItem*> holders;
        if (!holdersOf(GetItemList(), holders)) {
            return kInvalidItem;
        }
        const PMRect& in = data_.inset;
        // Each side is tested before any frame is touched, so an inset of 4, 4, -1, 4 is refused
        // for all the frames. Zero is allowed.
        for (double v : {in.left, in.top, in.right, in.bottom}) {
            if (!std::isfinite(v) || v < 0) {
                return kOutOfRange;
            }
        }
        for (IMultiColumnItem* holder : holders) {
            holder->SetInset(in);
        }
        return kSuccess;
    }

private:
    TextFrameCmdData data_;
};

} // namespace

// An id that is not listed gives null, so the caller must test the result before using it.
std::unique_ptr<Command> makeStoryCommand(ClassID classID) {
    switch (classID) {
    case kCmd::kCreateStory:
        return std::make_unique<CreateStoryCmd>();
    case kCmd::kCopyStory:
        return std::make_unique<TwoStoryCmd>(classID, PMString(u"Copy story"), &copyStory);
    case kCmd::kDeleteStory:
        return std::make_unique<DeleteStoryCmd>();
    case kCmd::kMoveStoryText:
        return std::make_unique<TwoStoryCmd>(classID, PMString(u"Move text"), &moveText);
    case kCmd::kAppendStoryCopy:
        return std::make_unique<TwoStoryCmd>(classID, PMString(u"Append story"), &appendStory);
    case kCmd::kLinkTextFrames:
        return std::make_unique<LinkTextFramesCmd>();
    case kCmd::kSetTextColumns:
        return std::make_unique<SetTextColumnsCmd>();
    case kCmd::kSetTextInset:
        return std::make_unique<SetTextInsetCmd>();
    default:
        return nullptr;
    }
}

} // namespace host::detail
