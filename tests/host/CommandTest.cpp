/*
 * Runs document-changing commands against small documents and checks the resulting objects, error
 * codes and history steps. A test builds a document with DocBuilder, creates a command by class
 * ID, fills its item list or data interface, and passes it to CmdUtils::ProcessCommand. New
 * objects are then read back from the command, mostly through its item list. Where a command must
 * change nothing, or an undo must restore everything, host::dump is compared before and after.
 * Fault switches and command counts come from the shared host state.
 */
#include "host/Command.h"

#include "HostFixture.h"
#include "host/Application.h"
#include "host/CmdUtils.h"
#include "host/IDocument.h"
#include "host/IGroupItem.h"
#include "host/IMultiColumnItem.h"
#include "host/ISplineItem.h"
#include "host/ISpread.h"
#include "host/ITextModel.h"
#include "host/SequenceContext.h"
#include "host/documentDump.h"
#include "host/pageItemUtils.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"
#include "host/textUtils.h"

namespace {

using namespace host;
namespace ht = host::testing;

class CommandTest : public HostTest {
protected:
    // Serves commands that need nothing but an item list. Commands with further data, such as a
    // target layer or a name, are built by hand in the tests, as are those whose results are read
    // afterwards.
    static ErrorCode run(ClassID classID, const UIDList& items) {
        auto cmd = createCommand(classID);
        EXPECT_NE(cmd, nullptr);
        cmd->SetItemList(items);
        return CmdUtils::ProcessCommand(cmd.get());
    }
};

TEST_F(CommandTest, DuplicatingAFrameCopiesLabelsAndPlacesTheCopyOnTop) {
    ht::DocBuilder b;
    b.graphicFrame({36, 36, 136, 136}).label("Quorvane", u"<x>1</x>").label("other", u"2");
    b.graphicFrame({200, 200, 210, 210});
    const UIDRef source = b.items().GetRef(0);
    const UIDRef layer = b.spreadLayer(0, "Layer 1");
    auto cmd = createCommand(kCmd::kDuplicatePageItems);
    ASSERT_NE(cmd->copyData(), nullptr);
    // The source goes in through the copy data. After processing, the command's own item list
    // holds the copies, not the sources.
    cmd->copyData()->Set(cmd.get(), UIDList(source), layer, 0);
    ASSERT_EQ(CmdUtils::ProcessCommand(cmd.get()), kSuccess);
    const UIDRef copy = cmd->GetItemList().GetRef(0);
    EXPECT_NE(copy.GetUID(), source.GetUID());
    const Object* c = b.db()->instantiate(copy.GetUID());
    EXPECT_EQ(c->GetLabel("Quorvane"), u"<x>1</x>");
    EXPECT_EQ(c->GetLabel("other"), u"2");
    EXPECT_EQ(pathBounds(copy), pathBounds(source));
    const auto& children = b.db()->instantiate(layer.GetUID())->hierarchy()->children();
    // Children are listed from bottom to top, so the last one is the topmost item.
    EXPECT_EQ(children.back(), copy.GetUID());
    EXPECT_EQ(c->hierarchy()->GetParentUID(), layer.GetUID());
}

TEST_F(CommandTest, DuplicatingATextFrameMakesANewStoryWithTheSameText) {
    ht::DocBuilder b;
    b.textFrame({0, 0, 100, 100}, u"Dear <<First>>");
    auto cmd = createCommand(kCmd::kDuplicatePageItems);
    cmd->copyData()->Set(cmd.get(), b.items(), b.spreadLayer(0, "Layer 1"), 0);
    ASSERT_EQ(CmdUtils::ProcessCommand(cmd.get()), kSuccess);
    const UID original = storyForFrame(b.last());
    const UID copied = storyForFrame(cmd->GetItemList().GetRef(0));
    ASSERT_NE(copied, kInvalidUID);
    EXPECT_NE(copied, original);
    // The builder's text has no closing return, but a story's text ends with one, so the expected
    // string carries the extra \r.
    EXPECT_EQ(b.db()->instantiate<ITextModel>(copied)->text(), u"Dear <<First>>\r");
    EXPECT_EQ(b.db()->document()->stories().size(), 2u);
}

TEST_F(CommandTest, DeletingTheLastSpreadIsRefused) {
    ht::DocBuilder b;
    b.pages(2);
    const std::string before = host::dump(b.db());
    UIDList both(b.db(), b.db()->document()->spreads());
    // The whole request is refused, not cut down to the one spread that could go: the dump must be
    // unchanged.
    EXPECT_EQ(run(kCmd::kDeleteSpreads, both), kCannotDeleteAllSpreads);
    EXPECT_EQ(GetGlobalErrorCode(), kCannotDeleteAllSpreads);
    EXPECT_EQ(host::dump(b.db()), before);
    EXPECT_EQ(run(kCmd::kDeleteSpreads, UIDList(b.spread(0))), kSuccess);
    // The same call as above, but b.spread(0) now refers to the spread that was left over, and it
    // is the last one.
    EXPECT_EQ(run(kCmd::kDeleteSpreads, UIDList(b.spread(0))), kCannotDeleteAllSpreads);
    EXPECT_EQ(b.db()->document()->spreads().size(), 1u);
}

TEST_F(CommandTest, SequenceOfThreeCommandsIsOneHistoryStep) {
    ht::DocBuilder b;
    b.graphicFrame({0, 0, 10, 10});
    // Three commands run between Begin and End: two in the outer sequence and one in the nested
    // context. They must add up to one step with commandCount 3, named after the outer sequence.
    ICommandSequence* seq = CmdUtils::BeginCommandSequence();
    seq->SetName(PMString(u"fillTextFrame"));
    EXPECT_EQ(setNonPrinting(b.items(), true), kSuccess);
    EXPECT_EQ(moveItemsBy(b.items(), {5, 5}), kSuccess);
    {
        // A nested sequence merges into the outer one.
        SequenceContext nested;
        EXPECT_EQ(setItemBounds(b.last(), {0, 0, 50, 50}), kSuccess);
    }
    // Leaving the nested context records nothing; the step appears only when the outer sequence
    // ends.
    EXPECT_TRUE(GetApplication().history().steps().empty());
    CmdUtils::EndCommandSequence(seq);
    const auto& steps = GetApplication().history().steps();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_EQ(steps[0].name.utf8(), "fillTextFrame");
    EXPECT_EQ(steps[0].commandCount, 3);
    EXPECT_EQ(steps[0].db, b.db());
    // Outside a sequence each command is a step.
    EXPECT_EQ(setNonPrinting(b.items(), false), kSuccess);
    EXPECT_EQ(GetApplication().history().steps().size(), 2u);
}

TEST_F(CommandTest, UndoRestoresTheDocumentOfTheLastStep) {
    // Undo is switched on before the changes it will have to take back.
    GetApplication().history().SetUndoEnabled(true);
    ht::DocBuilder b;
    b.graphicFrame({0, 0, 10, 10});
    const std::string before = host::dump(b.db());
    {
        // Moving and deleting share one sequence, so a single Undo must bring the frame back at
        // its old place. The scope ends before the dump is compared, which closes the sequence.
        SequenceContext seq;
        ASSERT_EQ(moveItemsBy(b.items(), {5, 5}), kSuccess);
        ASSERT_EQ(run(kCmd::kDeletePageItems, b.items()), kSuccess);
    }
    ASSERT_NE(host::dump(b.db()), before);
    EXPECT_EQ(GetApplication().history().Undo(), kSuccess);
    EXPECT_EQ(host::dump(b.db()), before);
    // Building the document left no step of its own, so after one Undo there is nothing further to
    // take back.
    EXPECT_EQ(GetApplication().history().Undo(), kNotAllowed);
}

TEST_F(CommandTest, FaultSwitchesWithholdOrFailCommands) {
    ht::DocBuilder b;
    b.graphicFrame({0, 0, 10, 10});
    ht::faults().cannotCreateCommand.insert(kCmd::kDuplicateSpreads);
    EXPECT_EQ(createCommand(kCmd::kDuplicateSpreads), nullptr);
    // An unknown class ID gives null, just as a withheld command does.
    EXPECT_EQ(createCommand(0xDEAD), nullptr);
    // This switch lets the command be created but makes processing return the given code. The
    // attempt is still counted, while the item stays unchanged and no history step is added.
    ht::faults().failCommand[kCmd::kSetNonPrinting] = kOutOfRange;
    EXPECT_EQ(setNonPrinting(b.items(), true), kOutOfRange);
    EXPECT_EQ(GetGlobalErrorCode(), kOutOfRange);
    EXPECT_FALSE(graphicAttributes(b.last())->nonPrinting);
    EXPECT_EQ(ht::commandCount(kCmd::kSetNonPrinting), 1);
    EXPECT_TRUE(GetApplication().history().steps().empty());
    EXPECT_EQ(CmdUtils::ProcessCommand(nullptr), kFailure);
}

TEST_F(CommandTest, FaultSwitchFailsOnlyTheNamedCall) {
    ht::DocBuilder b;
    b.graphicFrame({0, 0, 10, 10});
    // The set holds call numbers counted from 1. Of the three calls below, the first sets the
    // flag, the second fails and leaves it true, and the third clears it.
    ht::faults().failCommandCall[kCmd::kSetNonPrinting] = {2};
    EXPECT_EQ(setNonPrinting(b.items(), true), kSuccess);
    EXPECT_EQ(setNonPrinting(b.items(), false), kFailure);
    EXPECT_EQ(GetGlobalErrorCode(), kFailure);
    EXPECT_TRUE(graphicAttributes(b.last())->nonPrinting);
    EXPECT_EQ(setNonPrinting(b.items(), false), kSuccess);
    EXPECT_FALSE(graphicAttributes(b.last())->nonPrinting);
    // The failed call counts too, which is why the numbering in the switch matches the order of
    // the calls.
    EXPECT_EQ(ht::commandCount(kCmd::kSetNonPrinting), 3);
}

TEST_F(CommandTest, RefusedItemsGiveErrorsAndChangeNothing) {
    ht::DocBuilder b;
    b.textFrame({0, 0, 100, 100});
    const UID holder = textHolderForFrame(b.last());
    const std::string before = host::dump(b.db());
    // All rows run on the same document, so a row that changed something would fail its own dump
    // check and also upset those after it. In a fresh document layers()[0] is the pages layer and
    // layers()[1] the only layer for items.
    const struct {
        const char* label;
        ClassID cmd;
        UIDList items;
        ErrorCode want;
    } cases[] = {
        {"delete an inner text holder", kCmd::kDeletePageItems, UIDList(UIDRef(b.db(), holder)),
         kInvalidItem},
        {"delete a spread as a page item", kCmd::kDeletePageItems, UIDList(b.spread(0)),
         kInvalidItem},
        {"delete a page item as a spread", kCmd::kDeleteSpreads, b.items(), kInvalidItem},
        {"ungroup a frame", kCmd::kUngroup, b.items(), kInvalidItem},
        {"items of no database", kCmd::kGroup, UIDList(), kInvalidItem},
        {"delete the pages layer", kCmd::kDeleteLayer,
         UIDList(UIDRef(b.db(), b.db()->document()->layers()[0])), kNotAllowed},
        {"delete the only item layer", kCmd::kDeleteLayer,
         UIDList(UIDRef(b.db(), b.db()->document()->layers()[1])), kNotAllowed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(run(c.cmd, c.items), c.want);
        EXPECT_EQ(host::dump(b.db()), before);
    }
}

TEST_F(CommandTest, DeletingATextFrameDeletesItsStoryUnlessAnotherFrameShowsIt) {
    ht::DocBuilder b;
    b.textFrame({0, 0, 100, 100}, u"one");
    const UID story = storyForFrame(b.last());
    // A second frame on the same story, as a threaded story has.
    auto dup = createCommand(kCmd::kDuplicatePageItems);
    dup->copyData()->Set(dup.get(), b.items(), b.spreadLayer(0, "Layer 1"), 0);
    ASSERT_EQ(CmdUtils::ProcessCommand(dup.get()), kSuccess);
    const UIDRef second = dup->GetItemList().GetRef(0);
    // Duplicating gave the second frame its own story. Linking moves it to the first frame's story
    // and drops the spare one, so the count returns to 1.
    ASSERT_EQ(linkTextFrames(b.last(), second), kSuccess);
    ASSERT_EQ(storyForFrame(second), story);
    ASSERT_EQ(b.db()->document()->stories().size(), 1u);

    ASSERT_EQ(run(kCmd::kDeletePageItem, b.items()), kSuccess);
    // The second frame still shows the story, so deleting the first must not take it away. It goes
    // with the last frame that shows it.
    EXPECT_NE(b.db()->instantiate<ITextModel>(story), nullptr);
    ASSERT_EQ(run(kCmd::kDeletePageItem, UIDList(second)), kSuccess);
    EXPECT_EQ(b.db()->instantiate<ITextModel>(story), nullptr);
    EXPECT_TRUE(b.db()->document()->stories().empty());
}

TEST_F(CommandTest, DuplicateSpreadsIsReusableAndSharesStoriesInsideTheSet) {
    ht::DocBuilder b;
    b.textFrame({0, 0, 100, 100}, u"threaded").label("n", u"1");
    b.textFrame({0, 200, 100, 300});
    // Both frames show one story.
    const UID story = storyForFrame(b.items().GetRef(0));
    const UID spare = storyForFrame(b.items().GetRef(1));
    // The frames are tied together by writing the story UID directly, without the link command.
    // The second frame's original story then has no user and is removed by hand.
    b.db()
        ->instantiate<IMultiColumnItem>(textHolderForFrame(b.items().GetRef(1)))
        ->SetStoryUID(story);
    // A story is both an entry in the document's list and an object in the database. Both have to
    // go, or the story counts in the loop would start from 2.
    std::erase(b.db()->document()->stories(), spare);
    b.db()->remove(spare);

    auto cmd = createCommand(kCmd::kDuplicateSpreads);
    ASSERT_NE(cmd->targetDocData(), nullptr);
    cmd->targetDocData()->Set(b.doc());
    // Taken once before the loop, so the second round copies the template spread alone and not the
    // copy made in the first round.
    const UIDList templateSpreads(b.db(), b.db()->document()->spreads());
    for (int copy = 1; copy <= 2; ++copy) {
        SCOPED_TRACE(copy);
        // The same command object is used for both rounds and gets its items again each time. New
        // spreads are read from the result list, not from the item list.
        cmd->SetItemList(templateSpreads);
        ASSERT_EQ(CmdUtils::ProcessCommand(cmd.get()), kSuccess);
        ASSERT_EQ(cmd->GetResultList().size(), 1u);
        const UID made = cmd->GetResultList()[0];
        EXPECT_EQ(b.db()->document()->spreads().back(), made);
        // One original plus the copies so far: 2 after the first round, 3 after the second.
        // Stories grow at the same rate because the two copied frames share one.
        EXPECT_EQ(b.db()->document()->spreads().size(), static_cast<size_t>(copy + 1));
        EXPECT_EQ(b.db()->document()->stories().size(), static_cast<size_t>(copy + 1));
        // The copies of the two frames share one new story.
        const auto* spread = b.db()->instantiate<ISpread>(made);
        const UID layer = spread->GetLayerUID(b.db()->document()->layers()[1]);
        const auto kids = b.db()->instantiate(layer)->hierarchy()->children();
        ASSERT_EQ(kids.size(), 2u);
        const UID s0 = storyForFrame(UIDRef(b.db(), kids[0]));
        EXPECT_EQ(s0, storyForFrame(UIDRef(b.db(), kids[1])));
        // Sharing holds only inside the copied set: the new frames must not point back at the
        // template's story.
        EXPECT_NE(s0, story);
        EXPECT_EQ(b.db()->instantiate(kids[0])->GetLabel("n"), u"1");
        // Stacked below the spread before it.
        EXPECT_GT(spread->GetPasteboardOffset().y, 792);
    }
}

TEST_F(CommandTest, GroupAndUngroupKeepZOrder) {
    ht::DocBuilder b;
    b.graphicFrame({0, 0, 10, 10}).graphicFrame({20, 0, 30, 10}).graphicFrame({40, 0, 50, 10});
    const UIDRef layer = b.spreadLayer(0, "Layer 1");
    auto group = createCommand(kCmd::kGroup);
    group->SetItemList(UIDList(b.db(), {b.items()[0], b.items()[1]}));
    ASSERT_EQ(CmdUtils::ProcessCommand(group.get()), kSuccess);
    const UIDRef g = group->GetItemList().GetRef(0);
    EXPECT_TRUE(isGroupFrame(g));
    // The group takes the place of its members, below the third frame, which was on top of them.
    EXPECT_EQ(b.db()->instantiate(layer.GetUID())->hierarchy()->children(),
              (std::vector<UID>{g.GetUID(), b.items()[2]}));
    EXPECT_EQ(pathBounds(g), (PMRect{0, 0, 30, 10}));
    // Resizing the group scales its members.
    ASSERT_EQ(setItemBounds(g, {0, 0, 60, 20}), kSuccess);
    // The group grows from 30 by 10 to 60 by 20, a factor of 2 both ways from the corner at 0, 0.
    // The second member therefore goes from {20, 0, 30, 10} to {40, 0, 60, 20}.
    EXPECT_EQ(pathBounds(b.items().GetRef(1)), (PMRect{40, 0, 60, 20}));
    ASSERT_EQ(run(kCmd::kUngroup, UIDList(g)), kSuccess);
    // The members return to the group's position in their old order, and the group object itself
    // is deleted.
    EXPECT_EQ(b.db()->instantiate(layer.GetUID())->hierarchy()->children(),
              (std::vector<UID>{b.items()[0], b.items()[1], b.items()[2]}));
    EXPECT_EQ(b.db()->instantiate(g.GetUID()), nullptr);
}

TEST_F(CommandTest, NewRectangleLandsOnTheSpreadLayerInPasteboardCoordinates) {
    ht::DocBuilder b;
    b.pages(2);
    const UIDRef layer = b.spreadLayer(1, "Layer 1");
    // The second spread is used because its offset makes pasteboard and spread coordinates differ,
    // so a missing conversion would show.
    const PMPoint offset =
        b.db()->instantiate<ISpread>(b.spread(1).GetUID())->GetPasteboardOffset();
    auto cmd = createCommand(kCmd::kNewRectangle);
    cmd->newPageItemData()->Set(layer,
                                {{offset.x + 10, offset.y + 20}, {offset.x + 110, offset.y + 70}});
    ASSERT_EQ(CmdUtils::ProcessCommand(cmd.get()), kSuccess);
    const UIDRef item = cmd->GetItemList().GetRef(0);
    // The path is stored relative to the spread: the offset is taken off again, leaving 10, 20 to
    // 110, 70.
    EXPECT_EQ(b.db()->instantiate<ISplineItem>(item.GetUID())->GetPathBounds(),
              (PMRect{10, 20, 110, 70}));
    // pathBounds answers in pasteboard coordinates. Only y has the offset added, so the expected
    // values hold for a spread whose x offset is 0.
    EXPECT_EQ(pathBounds(item), (PMRect{10, offset.y + 20, 110, offset.y + 70}));
    EXPECT_EQ(spreadForItem(item), b.spread(1).GetUID());
    // The pages layer takes no items.
    auto refused = createCommand(kCmd::kNewRectangle);
    refused->newPageItemData()->Set(b.spreadLayer(1, ""), {{0, 0}, {1, 1}});
    EXPECT_EQ(CmdUtils::ProcessCommand(refused.get()), kInvalidItem);
}

TEST_F(CommandTest, LayersGetASpreadLayerOnEverySpread) {
    ht::DocBuilder b;
    b.pages(2);
    auto cmd = createCommand(kCmd::kNewLayer);
    cmd->newLayerData()->doc = b.doc();
    cmd->newLayerData()->name = PMString(u"Images");
    ASSERT_EQ(CmdUtils::ProcessCommand(cmd.get()), kSuccess);
    const UID layer = cmd->GetItemList()[0];
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_NE(b.db()->instantiate<ISpread>(b.spread(i).GetUID())->GetLayerUID(layer),
                  kInvalidUID);
    }
    // Puts an item on the new layer, to be deleted along with it further down.
    b.layer("Images").graphicFrame({0, 0, 5, 5});
    auto active = createCommand(kCmd::kSetActiveLayer);
    active->SetItemList(UIDList(UIDRef(b.db(), layer)));
    active->activeLayerData()->Set(b.doc(), nullptr);
    ASSERT_EQ(CmdUtils::ProcessCommand(active.get()), kSuccess);
    EXPECT_EQ(b.db()->document()->GetActiveLayer(), layer);
    // Deleting a layer removes its spread layers and the items on them. Since it was also the
    // active layer, the document must fall back to the remaining item layer.
    ASSERT_EQ(run(kCmd::kDeleteLayer, UIDList(UIDRef(b.db(), layer))), kSuccess);
    EXPECT_EQ(b.db()->instantiate(b.last().GetUID()), nullptr);
    // Back to the pages layer and "Layer 1" on this spread.
    EXPECT_EQ(b.db()->instantiate<ISpread>(b.spread(0).GetUID())->hierarchy()->GetChildCount(), 2);
    EXPECT_EQ(b.db()->document()->GetActiveLayer(), b.db()->document()->layers()[1]);
}

} // namespace
