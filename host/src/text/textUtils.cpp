/*
 * Runs text and story operations against a database. The copy, delete, move, link, column and
 * inset functions each build an item list, with frame data where needed, and pass it to one helper
 * that creates the command, fills it and processes it. createStory processes its own command
 * because it needs the resulting item list. newInlineFrame uses no command: it makes the objects
 * in the database directly and takes them out again when a later step fails.
 */
#include "host/textUtils.h"

#include "host/CmdUtils.h"
#include "host/IDataBase.h"
#include "host/IInlineWrapper.h"
#include "host/ISplineItem.h"
#include "host/ITextModel.h"
#include "model/model.h"

namespace host {

namespace {

ErrorCode run(ClassID classID, const UIDList& items, TextFrameCmdData* frameData = nullptr) {
    auto cmd = createCommand(classID);
    if (cmd == nullptr) {
        return kFailure;
    }
    cmd->SetItemList(items);
    // The settings are copied into the command's own record, so the caller's local data need not
    // outlive the call. A command that offers no such record runs with the item list alone.
    if (frameData != nullptr && cmd->textFrameData() != nullptr) {
        *cmd->textFrameData() = *frameData;
    }
    return CmdUtils::ProcessCommand(cmd.get());
}

UIDList pair(const UIDRef& a, const UIDRef& b) {
    // Two databases cannot meet in one list: the command refuses the missing second item.
    UIDList items(a.GetDataBase(), {a.GetUID()});
    if (b.GetDataBase() == a.GetDataBase()) {
        items.Append(b.GetUID());
    }
    return items;
}

} // namespace

ITextModel* textModelOf(const UIDRef& story) {
    return story.GetDataBase() == nullptr
               ? nullptr
               : story.GetDataBase()->instantiate<ITextModel>(story.GetUID());
}

UIDRef createStory(IDataBase* db) {
    auto cmd = createCommand(kCmd::kCreateStory);
    if (cmd == nullptr || db == nullptr) {
        return UIDRef::gNull;
    }
    // The list holds no items but carries the database, which tells the command where to make the
    // story. After a successful run the same list is read back for the new story.
    cmd->SetItemList(UIDList(db));
    if (CmdUtils::ProcessCommand(cmd.get()) != kSuccess || cmd->GetItemList().empty()) {
        return UIDRef::gNull;
    }
    return cmd->GetItemList().GetRef(0);
}

ErrorCode copyStory(const UIDRef& src, const UIDRef& dst) {
    return run(kCmd::kCopyStory, pair(src, dst));
}

ErrorCode deleteStories(const UIDList& stories) {
    return run(kCmd::kDeleteStory, stories);
}

ErrorCode moveStoryText(const UIDRef& src, const UIDRef& dst) {
    return run(kCmd::kMoveStoryText, pair(src, dst));
}

ErrorCode appendStoryCopy(const UIDRef& src, const UIDRef& dst) {
    return run(kCmd::kAppendStoryCopy, pair(src, dst));
}

ErrorCode linkTextFrames(const UIDRef& a, const UIDRef& b) {
    return run(kCmd::kLinkTextFrames, pair(a, b));
}

ErrorCode linkTextFrames(const UIDRef& a, const UIDRef& b, bool /*flag*/) {
    return linkTextFrames(a, b);
}

ErrorCode setTextColumns(const UIDList& textFrames, int32_t columns, PMReal gutter) {
    TextFrameCmdData data;
    data.columns = columns;
    data.gutter = gutter;
    return run(kCmd::kSetTextColumns, textFrames, &data);
}

ErrorCode setTextInset(const UIDList& textFrames, const PMRect& inset) {
    TextFrameCmdData data;
    data.inset = inset;
    return run(kCmd::kSetTextInset, textFrames, &data);
}

UIDRef newInlineFrame(const UIDRef& story, int32_t index, PMReal width, PMReal height,
                      ContentType content) {
    ITextModel* text = textModelOf(story);
    // Written as !(width >= 0), the test also turns away NaN, which width < 0 would let through.
    // The index must name an existing position: with a total length of 5, 0 to 4 pass and 5 is
    // refused.
    if (text == nullptr || index < 0 || index >= text->TotalLength() || !(width >= 0) ||
        !(height >= 0)) {
        return UIDRef::gNull;
    }
    IDataBase* db = story.GetDataBase();
    auto* wrapper = db->create<IInlineWrapper>();
    // The frame is tried only once the wrapper exists, so a null frame covers both failures and at
    // most the wrapper is left to remove.
    auto* frame = wrapper == nullptr ? nullptr : db->create<ISplineItem>();
    if (frame == nullptr) {
        if (wrapper != nullptr) {
            db->remove(wrapper->GetUID());
        }
        return UIDRef::gNull;
    }
    wrapper->SetStoryUID(story.GetUID());
    frame->SetPathBounds({0, 0, width, height});
    detail::attach(db, wrapper->GetUID(), frame->GetUID());
    if (content == ContentType::kText) {
        detail::makeTextFrame(frame, u"");
    } else {
        frame->SetContentType(content);
    }
    if (text->anchorItem(index, wrapper->GetUID()) != kSuccess) {
        detail::deletePageItem(db, wrapper->GetUID());
        return UIDRef::gNull;
    }
    // The caller gets the frame inside, not the wrapper that is anchored in the text.
    return frame->GetRef();
}

} // namespace host
