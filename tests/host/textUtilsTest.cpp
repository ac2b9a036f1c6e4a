/*
 * Checks the operations on whole stories: creating, copying, moving, appending, deleting,
 * threading and duplicating. A story's text ends in a return and holds U+FFFC where an inline
 * frame sits; the matching owned item names a wrapper, and the wrapper names the frame. The tests
 * build stories with the document builder, run one operation and then check text, styles, owned
 * items and text holders together, since these have to stay in step. Later tests cover refusals,
 * which must change nothing, and undo.
 */
#include "host/textUtils.h"

#include "HostFixture.h"
#include "host/Application.h"
#include "host/CmdUtils.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IFrameList.h"
#include "host/IInlineWrapper.h"
#include "host/IMultiColumnItem.h"
#include "host/ISpread.h"
#include "host/IStyle.h"
#include "host/ITextModel.h"
#include "host/IWorkspace.h"
#include "host/documentDump.h"
#include "host/pageItemUtils.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"

#include <string>
#include <vector>

namespace {

using namespace host;
namespace ht = host::testing;

class TextUtilsTest : public HostTest {
protected:
    // Goes from the story's entry to the frame in two steps, because the entry holds the wrapper's
    // UID and not the frame's.
    static UID inlineFrameOf(const IDataBase* db, const OwnedItemEntry& entry) {
        return db->instantiate<IInlineWrapper>(entry.item)->GetFrameUID();
    }
    // Text frames of a spread's "Layer 1", bottom to top.
    static std::vector<UID> framesOn(const ht::DocBuilder& b, UID spread) {
        const auto* s = b.db()->instantiate<ISpread>(spread);
        // Index 0 is the layer that holds the pages, so "Layer 1" is found at index 1.
        const UID layer = s->GetLayerUID(b.db()->document()->layers()[1]);
        return b.db()->instantiate(layer)->hierarchy()->children();
    }
};

TEST_F(TextUtilsTest, CreateStoryMakesAnEmptyFramelessStoryAtTheEndOfTheList) {
    ht::DocBuilder b;
    b.textFrame({0, 0, 100, 100}, u"first");
    const UIDRef made = createStory(b.db());
    ASSERT_NE(made.GetDataBase(), nullptr);
    EXPECT_EQ(b.db()->document()->stories().back(), made.GetUID());
    EXPECT_EQ(b.db()->document()->stories().size(), 2u);
    // Even an empty story has its final return, so its length is 1 and not 0.
    EXPECT_EQ(textModelOf(made)->text(), u"\r");
    EXPECT_EQ(textModelOf(made)->frameList(), nullptr);
    EXPECT_EQ(ht::commandCount(kCmd::kCreateStory), 1);
    // Without a database the result is the null reference.
    EXPECT_EQ(createStory(nullptr), UIDRef::gNull);
}

TEST_F(TextUtilsTest, CopyOfAStoryWithAnInlineFrameGivesANewInlineWithItsLabel) {
    ht::DocBuilder b;
    StyleAttributes bold;
    bold.fontStyle = "Bold";
    b.story(u"Photo: here").charStyle("Bold", bold).applyCharStyle("Bold", 0, 5);
    // Index 7 falls just before "here": "Photo:" takes 0 to 5 and the space 6. The bold run over 0
    // to 5 covers "Photo" and lies before the inline, so the copy must keep both positions.
    b.inlineFrame(7, 40, 30).label("Quorvane", u"<frameNum>3</frameNum>");
    const UIDRef src = b.currentStory();
    const UID srcWrapper = textModelOf(src)->ownedItems().at(0).item;
    const UID srcFrame = b.last().GetUID();
    // The destination is a text frame's story with an inline of its own, which goes.
    b.textFrame({0, 0, 200, 200}, u"old text");
    const UIDRef dstFrame = b.last();
    const UIDRef dst = b.currentStory();
    b.inlineFrame(0, 5, 5);
    const UID oldInline = b.last().GetUID();

    ASSERT_EQ(copyStory(src, dst), kSuccess);
    ITextModel* copy = textModelOf(dst);
    // A copy replaces the destination's text instead of adding to it, so "old text" is gone.
    EXPECT_EQ(copy->text(), textModelOf(src)->text());
    EXPECT_EQ(copy->charRuns(), textModelOf(src)->charRuns());
    ASSERT_EQ(copy->ownedItems().size(), 1u);
    const OwnedItemEntry& entry = copy->ownedItems()[0];
    EXPECT_EQ(entry.index, 7);
    // The copy needs a wrapper and a frame of its own. Sharing either would let a change or
    // deletion in one story reach into the other.
    EXPECT_NE(entry.item, srcWrapper);
    const UID frameCopy = inlineFrameOf(b.db(), entry);
    EXPECT_NE(frameCopy, srcFrame);
    EXPECT_EQ(b.db()->instantiate(frameCopy)->GetLabel("Quorvane"), u"<frameNum>3</frameNum>");
    EXPECT_EQ(pathBounds(UIDRef(b.db(), frameCopy)), pathBounds(UIDRef(b.db(), srcFrame)));
    // The new wrapper has to point back to the story it now sits in.
    EXPECT_EQ(b.db()->instantiate<IInlineWrapper>(entry.item)->GetStoryUID(), dst.GetUID());
    // The source is untouched, the old inline is gone and the frame still shows dst.
    EXPECT_EQ(textModelOf(src)->ownedItems().at(0).item, srcWrapper);
    EXPECT_EQ(b.db()->instantiate(oldInline), nullptr);
    EXPECT_EQ(storyForFrame(dstFrame), dst.GetUID());
    EXPECT_NE(copy->frameList(), nullptr);
}

TEST_F(TextUtilsTest, MoveLeavesTheSourceAReturnAndMovesTheInlines) {
    ht::DocBuilder b;
    b.textFrame({0, 0, 200, 200}, u"Dear <<First>>\rSee: ");
    const UIDRef src = b.currentStory();
    // "Dear <<First>>" is 14 characters, its return is at 14 and "See: " fills 15 to 19, so the
    // inline goes in at 20, before the final return.
    b.inlineFrame(20, 10, 10).label("n", u"1");
    const UID wrapper = textModelOf(src)->ownedItems().at(0).item;
    b.story(u"kept");
    const UIDRef dst = b.currentStory();

    ASSERT_EQ(moveStoryText(src, dst), kSuccess);
    EXPECT_EQ(textModelOf(src)->text(), u"\r");
    EXPECT_TRUE(textModelOf(src)->ownedItems().empty());
    EXPECT_NE(textModelOf(src)->frameList(), nullptr); // the source keeps its frame
    // The source is appended in front of the destination's final return, with no paragraph break
    // in between: "kept" runs straight into "Dear".
    EXPECT_EQ(textModelOf(dst)->text(), u"keptDear <<First>>\rSee: \uFFFC\r");
    // The index moves from 20 to 24, by the four characters of "kept". Unlike a copy, a move keeps
    // the same wrapper.
    EXPECT_EQ(textModelOf(dst)->ownedItems(), (std::vector<OwnedItemEntry>{{24, wrapper, 0}}));
    EXPECT_EQ(b.db()->instantiate<IInlineWrapper>(wrapper)->GetStoryUID(), dst.GetUID());
    EXPECT_EQ(b.db()->instantiate(b.last().GetUID())->GetLabel("n"), u"1");
    // Moving a story into itself is refused, as the source would be emptied while it is being
    // appended.
    EXPECT_EQ(moveStoryText(dst, dst), kNotAllowed);
    // An empty source moves nothing.
    ASSERT_EQ(moveStoryText(src, dst), kSuccess);
    // The length is still 4 + 20 + 1 for the inline + 1 for the final return = 26.
    EXPECT_EQ(textModelOf(dst)->TotalLength(), 26);
}

TEST_F(TextUtilsTest, AppendedCopiesGoBeforeTheFinalReturn) {
    ht::DocBuilder b;
    StyleAttributes big;
    big.fontSize = 20;
    b.paraStyle("Big", big);
    b.story(u"Ann\r\r").applyParaStyle("Big");
    const UIDRef src = b.currentStory();
    b.inlineFrame(1, 10, 10);
    const UID srcWrapper = textModelOf(src)->ownedItems().at(0).item;
    b.story(u"List:\r\r");
    const UIDRef dst = b.currentStory();

    // Each append leaves out the source's final return, so it adds 5 of the 6 characters: A, the
    // inline, n, n and one return. The first copy starts at 6, just before the list's final
    // return, and the second at 11.
    ASSERT_EQ(appendStoryCopy(src, dst), kSuccess);
    ASSERT_EQ(appendStoryCopy(src, dst), kSuccess);
    const ITextModel* list = textModelOf(dst);
    EXPECT_EQ(list->text(), u"List:\rA\uFFFCnn\rA\uFFFCnn\r\r");
    ASSERT_EQ(list->ownedItems().size(), 2u);
    // The inline is the second character of each copy: 6 + 1 = 7 and 11 + 1 = 12.
    EXPECT_EQ(list->ownedItems()[0].index, 7);
    EXPECT_EQ(list->ownedItems()[1].index, 12);
    EXPECT_NE(list->ownedItems()[0].item, srcWrapper);
    EXPECT_NE(list->ownedItems()[0].item, list->ownedItems()[1].item);
    const UID bigStyle =
        b.db()->document()->workspace()->FindStyleByName(StyleKind::kParagraph, u"Big");
    // The paragraph style comes along with the copied text only. The "List:" paragraph before it
    // and the final return at 16 keep having none.
    EXPECT_EQ(list->paraStyleAt(0), kInvalidUID);
    EXPECT_EQ(list->paraStyleAt(6), bigStyle);
    EXPECT_EQ(list->paraStyleAt(11), bigStyle);
    EXPECT_EQ(list->paraStyleAt(16), kInvalidUID);
    EXPECT_EQ(textModelOf(src)->text(), u"A\uFFFCnn\r\r");
}

TEST_F(TextUtilsTest, DeletingAStoryDeletesItsFramesAndInlines) {
    ht::DocBuilder b;
    b.textFrame({0, 0, 100, 100}, u"threaded");
    const UIDRef first = b.last();
    b.textFrame({0, 200, 100, 300}).thread();
    const UIDRef second = b.last();
    const UIDRef story = b.currentStory();
    b.inlineFrame(0, 5, 5);
    const UID inlineFrame = b.last().GetUID();
    b.story(u"frameless");
    const UIDRef frameless = b.currentStory();
    b.graphicFrame({300, 300, 400, 400});

    // The stories are given in one list, one threaded over two frames and one with no frame at
    // all.
    ASSERT_EQ(deleteStories(UIDList(b.db(), {story.GetUID(), frameless.GetUID()})), kSuccess);
    for (UID gone :
         {first.GetUID(), second.GetUID(), story.GetUID(), inlineFrame, frameless.GetUID()}) {
        SCOPED_TRACE(gone);
        EXPECT_EQ(b.db()->instantiate(gone), nullptr);
    }
    EXPECT_TRUE(b.db()->document()->stories().empty());
    // The last item made is the graphic frame, which belongs to no story and must survive.
    EXPECT_NE(b.db()->instantiate(b.last().GetUID()), nullptr);
    // A page item is not a story, so the list is refused.
    EXPECT_EQ(deleteStories(UIDList(b.last())), kInvalidItem);
}

TEST_F(TextUtilsTest, ThreadingAppendsFramesAndText) {
    ht::DocBuilder b;
    b.textFrame({0, 0, 100, 100}, u"one");
    const UIDRef a = b.last();
    b.textFrame({0, 200, 100, 300}, u"two");
    const UIDRef c = b.last();
    const UID oldStory = storyForFrame(c);
    // The second frame's text is added to the first frame's story, and its own story, now without
    // a frame, is deleted. The return that ended "one" does not remain in the middle.
    ASSERT_EQ(linkTextFrames(a, c), kSuccess);
    EXPECT_EQ(storyForFrame(c), storyForFrame(a));
    EXPECT_EQ(b.db()->instantiate(oldStory), nullptr);
    const ITextModel* story = textModelOf(UIDRef(b.db(), storyForFrame(a)));
    EXPECT_EQ(story->text(), u"onetwo\r");
    // Text holders stand in thread order, which decides where the text flows next.
    EXPECT_EQ(story->textHolders(),
              (std::vector<UID>{textHolderForFrame(a), textHolderForFrame(c)}));
    EXPECT_EQ(b.db()->document()->stories().size(), 1u);
    // Already threaded frames are refused.
    EXPECT_EQ(linkTextFrames(a, c), kNotAllowed);
    EXPECT_EQ(linkTextFrames(a, b.spread(0)), kInvalidItem);
}

TEST_F(TextUtilsTest, DuplicatedSpreadThreadsOneNewStoryOverTheTwoCopies) {
    ht::DocBuilder b;
    // Made bottom first, threaded top to bottom: thread order differs from z-order.
    b.textFrame({0, 300, 100, 400});
    // The lower frame is made first, which puts it at the bottom of the z-order, while the text
    // starts in the upper one. Code that threaded the copies by their place in the layer would get
    // the order wrong.
    const UIDRef lower = b.last();
    b.textFrame({0, 0, 100, 100}, u"Dear <<First>>");
    const UIDRef upper = b.last();
    ASSERT_EQ(linkTextFrames(upper, lower), kSuccess);
    const UID story = storyForFrame(upper);
    b.inlineFrame(0, 10, 10).label("k", u"v");
    const UID inlineWrapper = textModelOf(UIDRef(b.db(), story))->ownedItems().at(0).item;

    auto cmd = createCommand(kCmd::kDuplicateSpreads);
    cmd->targetDocData()->Set(b.doc());
    cmd->SetItemList(UIDList(b.spread(0)));
    ASSERT_EQ(CmdUtils::ProcessCommand(cmd.get()), kSuccess);
    ASSERT_EQ(cmd->GetResultList().size(), 1u);
    const std::vector<UID> copies = framesOn(b, cmd->GetResultList()[0]);
    ASSERT_EQ(copies.size(), 2u);
    // Children are listed bottom to top, so the copy of the lower frame comes first.
    const UIDRef lowerCopy(b.db(), copies[0]);
    const UIDRef upperCopy(b.db(), copies[1]);
    const UID copiedStory = storyForFrame(upperCopy);
    EXPECT_NE(copiedStory, story);
    EXPECT_EQ(storyForFrame(lowerCopy), copiedStory);
    // Linking left one story for both frames, and duplicating adds exactly one, not one for each
    // frame.
    EXPECT_EQ(b.db()->document()->stories().size(), 2u);
    ITextModel* copy = textModelOf(UIDRef(b.db(), copiedStory));
    EXPECT_EQ(copy->text(), u"\uFFFCDear <<First>>\r");
    // Upper before lower, as in the original thread, though the layer lists them the other way
    // round.
    EXPECT_EQ(copy->textHolders(),
              (std::vector<UID>{textHolderForFrame(upperCopy), textHolderForFrame(lowerCopy)}));
    ASSERT_EQ(copy->ownedItems().size(), 1u);
    EXPECT_NE(copy->ownedItems()[0].item, inlineWrapper);
    const UID inlineCopy = inlineFrameOf(b.db(), copy->ownedItems()[0]);
    EXPECT_EQ(b.db()->instantiate(inlineCopy)->GetLabel("k"), u"v");
    IFrameList* frames = copy->frameList();
    ASSERT_EQ(frames->FrameCount(), 2);
    // The frame list names the text holder's child, not the holder and not the page item around
    // it.
    EXPECT_EQ(frames->GetNthFrameUID(0),
              b.db()->instantiate(textHolderForFrame(upperCopy))->hierarchy()->GetChildUID(0));
}

TEST_F(TextUtilsTest, DuplicatingOneOfTwoThreadedFramesCopiesTheWholeStory) {
    ht::DocBuilder b;
    b.textFrame({0, 0, 100, 100}, u"all of it");
    b.textFrame({0, 200, 100, 300}).thread();
    const UIDRef second = b.last();
    auto cmd = createCommand(kCmd::kDuplicatePageItems);
    // Only the second frame is handed over, so the copied story cannot be threaded over the same
    // frames as the original.
    cmd->copyData()->Set(cmd.get(), UIDList(second), b.spreadLayer(0, "Layer 1"), 0);
    ASSERT_EQ(CmdUtils::ProcessCommand(cmd.get()), kSuccess);
    // After processing, the command's item list holds the copy and no longer the frame that was
    // set.
    const UIDRef copy = cmd->GetItemList().GetRef(0);
    const ITextModel* story = textModelOf(UIDRef(b.db(), storyForFrame(copy)));
    EXPECT_EQ(story->text(), u"all of it\r");
    // The copy gets all of the text but a single holder, and the original thread keeps its two.
    EXPECT_EQ(story->textHolders(), (std::vector<UID>{textHolderForFrame(copy)}));
    EXPECT_EQ(textModelOf(b.currentStory())->textHolders().size(), 2u);
}

TEST_F(TextUtilsTest, StoryCommandsRefuseWhatTheyCannotDo) {
    ht::DocBuilder b;
    b.story(u"s");
    const UIDRef story = b.currentStory();
    const std::string before = host::dump(b.db());
    EXPECT_EQ(copyStory(story, b.spread(0)), kInvalidItem);
    EXPECT_EQ(copyStory(story, UIDRef::gNull), kInvalidItem);
    EXPECT_EQ(appendStoryCopy(UIDRef::gNull, story), kInvalidItem);
    // An empty list counts as an invalid argument, not as nothing to do.
    EXPECT_EQ(deleteStories(UIDList(b.db())), kInvalidItem);
    ht::faults().cannotCreateCommand.insert(kCmd::kCopyStory);
    // With the command impossible to create, the helper reports kFailure instead of running into a
    // null pointer.
    EXPECT_EQ(copyStory(story, story), kFailure);
    EXPECT_EQ(host::dump(b.db()), before);
}

} // namespace

namespace {

TEST_F(TextUtilsTest, UndoOfAStoryCommandRestoresTheStoryAndItsComposition) {
    ht::DocBuilder b;
    b.textFrame({0, 0, 300, 300}, u"template");
    const UIDRef story = b.currentStory();
    b.story(u"other text");
    const UIDRef other = b.currentStory();
    // Undo is switched on once the builder has finished, and the dump is taken at that point, so a
    // single Undo has to lead back to exactly this state.
    GetApplication().history().SetUndoEnabled(true);
    const std::string before = host::dump(b.db());
    ASSERT_EQ(copyStory(other, story), kSuccess);
    EXPECT_EQ(textModelOf(story)->text(), u"other text\r");
    ASSERT_EQ(GetApplication().history().Undo(), kSuccess);
    EXPECT_EQ(host::dump(b.db()), before);
    // The model is looked up again after Undo, since a pointer from before might belong to an
    // object that was replaced.
    ITextModel* restored = textModelOf(story);
    ASSERT_NE(restored->frameList(), nullptr);
    // The restored frame list must refer to the restored model itself, not to the one from before
    // the undo.
    EXPECT_EQ(restored->frameList()->GetTextModel(), restored);
    EXPECT_FALSE(restored->frameList()->IsOverset());
    // All of the text is composed into the one frame: 8 characters of "template" and the final
    // return make 9.
    EXPECT_EQ(restored->frameList()->TextSpan(0), 9);
}

} // namespace
