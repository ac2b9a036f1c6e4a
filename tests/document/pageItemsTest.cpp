/*
 * Builds small documents and asks the page item functions about them: which story a frame shows,
 * what kind an item is, where it lies, how large it is, and how it is fitted, selected or deleted.
 * The tests take item references from the builder and compare the answers with its data or with
 * the host's own interfaces. Coordinates are in points unless a call's flag asks for millimetres.
 * Null references, unknown UIDs and a closed document are passed too, and the lookups answer them
 * with empty values such as gNull or 0.
 */
#include "document/pageItems.h"

#include "PageItemFixture.h"
#include "host/Application.h"
#include "host/IDataBase.h"
#include "host/IGraphicItem.h"
#include "host/ISelectionManager.h"
#include "host/ISplineItem.h"
#include "host/ISpread.h"
#include "host/ITextModel.h"
#include "host/Types.h"

#include <string>

namespace {

using host::PMRect;
using host::UIDList;
using host::UIDRef;

// Gives count paragraphs of seven characters, each ended by a carriage return; the letter starts
// again at a after 26.
std::u16string lines(int count) {
    std::u16string text;
    for (int i = 0; i < count; ++i) {
        text += u"line " + std::u16string(1, static_cast<char16_t>(u'a' + i % 26)) + u"\r";
    }
    return text;
}

host::ITextModel* model(const UIDRef& story) {
    return story.GetDataBase()->instantiate<host::ITextModel>(story.GetUID());
}

class PageItemsTest : public PageItemTest {};

TEST_F(PageItemsTest, StoryThroughThreeFramesListsEachOuterFrameOnceInThreadOrder) {
    // Three threaded frames, each 40 pt high, are too low for 40 paragraphs, so the story fills
    // them all and some text stays overset. The middle one has two columns, to show that a frame
    // is listed once and not once per column.
    b->pages(1)
        .textFrame({0, 0, 200, 40}, lines(40))
        .textFrame({0, 100, 200, 140})
        .columns(2)
        .thread()
        .textFrame({0, 200, 200, 240})
        .thread();
    const UIDList frames = b->items();
    const UIDRef story = qv::storyForFrame(frames.GetRef(0));
    ASSERT_NE(story, UIDRef::gNull);
    EXPECT_EQ(qv::frameListForStory(story), frames);
    EXPECT_EQ(qv::firstFrameForStory(story), frames.GetRef(0));
    EXPECT_EQ(qv::lastFrameForStory(story), frames.GetRef(2));
    EXPECT_EQ(qv::storyForFrame(frames.GetRef(1)), story);

    int start = -5;
    int end = -5;
    EXPECT_EQ(qv::storyForFrame(frames.GetRef(2), start, end), story);
    ASSERT_GT(start, 0);
    EXPECT_GT(end, start);
    EXPECT_EQ(qv::frameForTextModel(model(story), 0), frames.GetRef(0));
    EXPECT_EQ(qv::frameForTextModel(model(story), start), frames.GetRef(2));
    // Overset text has no frame.
    EXPECT_EQ(qv::frameForTextModel(model(story), model(story)->TotalLength() - 2), UIDRef::gNull);
}

TEST_F(PageItemsTest, FrameShowingNothingHasAnEmptyRange) {
    // Too low for one line.
    b->pages(1).textFrame({0, 0, 100, 2}, u"words\r");
    // The two values differ, so finding them equal shows that the range was written.
    int start = -1;
    int end = -2;
    ASSERT_NE(qv::storyForFrame(b->last(), start, end), UIDRef::gNull);
    EXPECT_EQ(start, end);
    int untouchedStart = 7;
    int untouchedEnd = 9;
    // Without a story the outputs stay untouched, so a caller must look at the result before using
    // the range.
    EXPECT_EQ(qv::storyForFrame(UIDRef::gNull, untouchedStart, untouchedEnd), UIDRef::gNull);
    EXPECT_EQ(untouchedStart, 7);
    EXPECT_EQ(untouchedEnd, 9);
}

TEST_F(PageItemsTest, FramelessStoryHasNoFrames) {
    b->pages(1).story(u"alone\r");
    const UIDRef story = b->currentStory();
    EXPECT_TRUE(qv::frameListForStory(story).empty());
    EXPECT_EQ(qv::firstFrameForStory(story), UIDRef::gNull);
    EXPECT_EQ(qv::lastFrameForStory(story), UIDRef::gNull);
    EXPECT_EQ(qv::frameForTextModel(model(story), 0), UIDRef::gNull);
    EXPECT_TRUE(qv::frameListForStory(UIDRef::gNull).empty());
}

TEST_F(PageItemsTest, KindsChildrenAndStoriesOverEveryItemKind) {
    // group(2) takes the last two empty frames into one item, and the image sits inside its frame,
    // so neither the members nor the image have entries of their own in items(). That makes the
    // group entry 4 and the inline frame entry 5.
    b->pages(1)
        .textFrame({0, 0, 100, 50}, u"text\r")
        .graphicFrame({0, 100, 100, 200})
        .image(pngCopy())
        .emptyFrame({200, 0, 300, 100})
        .lineFrame({200, 200, 300, 300})
        .emptyFrame({400, 0, 450, 50})
        .emptyFrame({400, 60, 450, 110})
        .group(2)
        .story(u"x\r")
        .inlineFrame(0, 20, 20);
    const UIDList& items = b->items();
    const UIDRef text = items.GetRef(0);
    const UIDRef graphic = items.GetRef(1);
    const UIDRef image = qv::getChildRef(graphic);
    const UIDRef empty = items.GetRef(2);
    const UIDRef line = items.GetRef(3);
    const UIDRef group = items.GetRef(4);
    const UIDRef inlined = items.GetRef(5);

    struct Row {
        const char* label;
        UIDRef item;
        bool text, graphicFrame, group, graphic, inlineFrame, line, story;
    };
    // Kinds overlap: a line and an inline frame also count as graphic frames. Code that treats
    // them apart must ask isLineFrame or isInlineFrame before isGraphicFrame. The image is a
    // graphic but not a graphic frame.
    const Row rows[] = {
        {"text frame", text, true, false, false, false, false, false, true},
        {"graphic frame", graphic, false, true, false, false, false, false, false},
        {"image", image, false, false, false, true, false, false, false},
        {"empty frame", empty, false, true, false, false, false, false, false},
        {"line", line, false, true, false, false, false, true, false},
        {"group", group, false, false, true, false, false, false, false},
        {"inline frame", inlined, false, true, false, false, true, false, false},
        {"empty reference", UIDRef::gNull, false, false, false, false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(qv::isTextFrame(row.item), row.text);
        EXPECT_EQ(qv::isGraphicFrame(row.item), row.graphicFrame);
        EXPECT_EQ(qv::isGroupFrame(row.item), row.group);
        EXPECT_EQ(qv::isGraphic(row.item), row.graphic);
        EXPECT_EQ(qv::isInlineFrame(row.item), row.inlineFrame);
        EXPECT_EQ(qv::isLineFrame(row.item), row.line);
        EXPECT_EQ(qv::storyForFrame(row.item) != UIDRef::gNull, row.story);
    }
    EXPECT_TRUE(qv::isGraphic(image));
    EXPECT_EQ(qv::getParentRef(image), graphic);
    EXPECT_EQ(qv::getChildRef(empty), UIDRef::gNull);
    EXPECT_EQ(qv::getChildRef(UIDRef::gNull), UIDRef::gNull);
    const UIDRef member = qv::getChildRef(group);
    EXPECT_TRUE(qv::isGraphicFrame(member));
    EXPECT_EQ(qv::getParentRef(member), group);
    EXPECT_EQ(qv::boundsForFrame(member, false), (PMRect{400, 0, 450, 50}));
    // UID 0 and a reference without a database both pass, and gNull is refused, so true does not
    // mean that the item can be instantiated.
    EXPECT_TRUE(qv::isValidFrame(UIDRef(b->db(), 0)));
    EXPECT_TRUE(qv::isValidFrame(UIDRef(nullptr, 7)));
    EXPECT_FALSE(qv::isValidFrame(UIDRef::gNull));
}

TEST_F(PageItemsTest, WhereAnItemLies) {
    b->pages(2).layer("Top").onSpread(1).graphicFrame({10, 10, 50, 50});
    const UIDRef item = b->last();
    const UIDRef spread = b->spread(1);
    EXPECT_EQ(qv::spreadUIDForFrame(item), spread.GetUID());
    EXPECT_EQ(qv::spreadLayerUIDForFrame(item), b->spreadLayer(1, "Top").GetUID());
    // Despite its short name this gives the document layer, the same as docLayerUIDForFrame.
    const host::UID docLayer = qv::layerUIDForFrame(item);
    EXPECT_NE(docLayer, 0u);
    EXPECT_EQ(qv::docLayerUIDForFrame(item), docLayer);
    host::UID named = 0;
    EXPECT_EQ(qv::layerNameForFrame(item, &named), "Top");
    EXPECT_EQ(named, docLayer);
    const auto* spreadObject = b->db()->instantiate<host::ISpread>(spread.GetUID());
    EXPECT_EQ(qv::pageUIDForFrame(item), spreadObject->pages().at(0));
    EXPECT_EQ(qv::pageUIDForObj(b->db()->instantiate(item.GetUID())), spreadObject->pages().at(0));
    for (const UIDRef& none : {UIDRef::gNull, UIDRef(b->db(), 99999)}) {
        EXPECT_EQ(qv::spreadUIDForFrame(none), 0u);
        EXPECT_EQ(qv::spreadLayerUIDForFrame(none), 0u);
        EXPECT_EQ(qv::docLayerUIDForFrame(none), 0u);
        EXPECT_EQ(qv::layerUIDForFrame(none), 0u);
        EXPECT_EQ(qv::layerNameForFrame(none, nullptr), std::nullopt);
        EXPECT_EQ(qv::pageUIDForFrame(none), 0u);
    }
    EXPECT_EQ(qv::pageUIDForObj(nullptr), 0u);
}

TEST_F(PageItemsTest, BoundsInPointsAndMillimetres) {
    b->pages(2).graphicFrame({0, 0, 72, 144}).onSpread(1).graphicFrame({0, 0, 72, 144});
    const UIDRef first = b->items().GetRef(0);
    const UIDRef second = b->items().GetRef(1);
    // 72 pt make one inch, 25.4 mm, so the frame of 72 by 144 pt measures 25.4 by 50.8 mm.
    const PMRect mm = qv::boundsForFrame(first, true);
    EXPECT_DOUBLE_EQ(mm.left, 0);
    EXPECT_DOUBLE_EQ(mm.top, 0);
    EXPECT_NEAR(mm.right, 25.4, 1e-9);
    EXPECT_NEAR(mm.bottom, 50.8, 1e-9);
    EXPECT_EQ(qv::boundsForFrame(first, false), (PMRect{0, 0, 72, 144}));
    EXPECT_EQ(qv::boundsForFrame(b->db()->instantiate(first.GetUID())), (PMRect{0, 0, 72, 144}));

    const host::PMPoint offset =
        b->db()->instantiate<host::ISpread>(b->spread(1).GetUID())->GetPasteboardOffset();
    // Bounds are in pasteboard coordinates, so a frame on the second spread is moved by that
    // spread's offset. With a zero offset the comparison below would prove nothing.
    ASSERT_NE(offset, (host::PMPoint{0, 0}));
    const PMRect moved{offset.x, offset.y, offset.x + 72, offset.y + 144};
    EXPECT_EQ(qv::boundsForFrame(second, false), moved);
    EXPECT_EQ(qv::boundsForFrames(b->items()),
              (PMRect{0, 0, std::max(72.0, moved.right), moved.bottom}));
    EXPECT_EQ(qv::myRectForFrame(first), qv::MyRect(0, 0, 72, 144));
    EXPECT_EQ(qv::myRectForFrames(UIDList(b->db())), qv::MyRect());
    EXPECT_EQ(qv::boundsForFrame(UIDRef::gNull, true), PMRect{});

    // A 4 pt centred stroke reaches 2 pt beyond the path.
    b->db()->instantiate<host::ISplineItem>(first.GetUID())->attributes().strokeWeight = 4;
    EXPECT_EQ(qv::strokeBoundsForFrame(first, false), (PMRect{-2, -2, 74, 146}));

    // Goes in as millimetres and comes back in points, because the call overwrites its argument:
    // left 10 becomes about 28.35. Passing the same rectangle again as millimetres would convert
    // it twice.
    PMRect target{10, 20, 30, 40};
    EXPECT_EQ(qv::setBoundsForFrame(first, target, true), host::kSuccess);
    const PMRect points{10 * 72 / 25.4, 20 * 72 / 25.4, 30 * 72 / 25.4, 40 * 72 / 25.4};
    EXPECT_NEAR(target.left, points.left, 1e-9);
    EXPECT_NEAR(target.bottom, points.bottom, 1e-9);
    const PMRect now = qv::boundsForFrame(first, false);
    EXPECT_NEAR(now.left, points.left, 1e-6);
    EXPECT_NEAR(now.right, points.right, 1e-6);

    // The stroke is still 4 pt wide, so an outer edge of 100 puts the path at 102, and 200 puts it
    // at 198.
    PMRect stroked{100, 100, 200, 200};
    EXPECT_EQ(qv::setStrokeBoundsForFrame(first, stroked), host::kSuccess);
    EXPECT_EQ(qv::strokeBoundsForFrame(first, false), stroked);
    EXPECT_EQ(qv::boundsForFrame(first, false), (PMRect{102, 102, 198, 198}));

    // MyRect holds position and size, PMRect holds edges: 5 + 7 = 12 and 6 + 8 = 14.
    qv::MyRect rect(5, 6, 7, 8);
    EXPECT_EQ(qv::setMyRectForFrame(first, rect), host::kSuccess);
    EXPECT_EQ(qv::boundsForFrame(first, false), (PMRect{5, 6, 12, 14}));
    PMRect none{1, 2, 3, 4};
    EXPECT_NE(qv::setBoundsForFrame(UIDRef::gNull, none, false), host::kSuccess);
}

TEST_F(PageItemsTest, ScaleRectFitsProportionallyAndNeverGivesNaN) {
    struct Row {
        const char* label;
        qv::MyRect box, content;
        double margin;
        qv::MyRect expected;
    };
    // The content is scaled by the smaller ratio and centred: 200 by 100 in a box of 100 by 100
    // gives the factor 0.5, so 100 by 50 with 25 above and below. A margin comes off both sides,
    // 120 - 10 - 10 = 100 with the box 110 wide from 10 to 120 being no part of it, as the third
    // and fourth numbers are sizes. Content without a width has no ratio, so it takes the whole
    // inner box. A margin of 20 in a box of 10 gives size 0 and not a negative one.
    const Row rows[] = {
        {"wide content", {0, 0, 100, 100}, {0, 0, 200, 100}, 0, {0, 25, 100, 50}},
        {"tall content", {0, 0, 100, 100}, {0, 0, 50, 100}, 0, {25, 0, 50, 100}},
        {"margin", {10, 10, 120, 120}, {0, 0, 10, 10}, 10, {20, 20, 100, 100}},
        {"empty content", {0, 0, 100, 50}, {0, 0, 0, 10}, 5, {5, 5, 90, 40}},
        {"margin larger than box", {0, 0, 10, 10}, {0, 0, 4, 4}, 20, {20, 20, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(qv::scaleRect(row.box, row.content, row.margin), row.expected);
    }
    EXPECT_EQ(qv::scaleRect(PMRect{0, 0, 100, 100}, PMRect{0, 0, 200, 100}, 0),
              (PMRect{0, 25, 100, 75}));
}

TEST_F(PageItemsTest, DeletePrintingAndFitting) {
    b->pages(1).graphicFrame({0, 0, 100, 100}).image(pngCopy()).graphicFrame({0, 200, 50, 250});
    const UIDRef framed = b->items().GetRef(0);
    const UIDRef empty = b->items().GetRef(1);

    // Counted first, because an empty list must report success without issuing a command.
    const int32_t deletes = host::testing::commandCount(host::kCmd::kDeletePageItems);
    EXPECT_EQ(qv::deleteFrames(UIDList(b->db())), host::kSuccess);
    EXPECT_EQ(host::testing::commandCount(host::kCmd::kDeletePageItems), deletes);

    EXPECT_TRUE(qv::frameIsPrinting(framed));
    EXPECT_EQ(qv::setFramePrinting(framed, false), host::kSuccess);
    EXPECT_FALSE(qv::frameIsPrinting(framed));
    EXPECT_EQ(qv::setFramePrinting(b->items(), true), host::kSuccess);
    EXPECT_TRUE(qv::frameIsPrinting(framed));
    // A null reference answers true, so true does not prove that the item exists.
    EXPECT_TRUE(qv::frameIsPrinting(UIDRef::gNull));

    EXPECT_EQ(qv::fitContentToFrame(framed), host::kSuccess);
    EXPECT_EQ(qv::boundsForFrame(qv::getChildRef(framed), false), (PMRect{0, 0, 100, 100}));
    EXPECT_EQ(qv::fitFrameToContent(framed), host::kSuccess);
    EXPECT_EQ(qv::fitContentProp(framed), host::kSuccess);
    EXPECT_EQ(qv::fillContentProp(framed), host::kSuccess);
    EXPECT_EQ(qv::centerContent(framed), host::kSuccess);
    // A frame without content is an error for fitting, not a silent success.
    EXPECT_EQ(qv::fitContentToFrame(empty), host::kInvalidItem);

    EXPECT_EQ(qv::deleteFrame(framed), host::kSuccess);
    EXPECT_EQ(host::testing::commandCount(host::kCmd::kDeletePageItems), deletes + 1);
    EXPECT_EQ(b->db()->instantiate(framed.GetUID()), nullptr);
}

TEST_F(PageItemsTest, SelectionOfTheFrontWindow) {
    b->pages(2).graphicFrame({0, 0, 10, 10}).onSpread(1).graphicFrame({0, 0, 10, 10});
    host::ISelectionManager* selection = host::activeSelection();
    ASSERT_NE(selection, nullptr);
    qv::selectFrame(b->items().GetRef(0), false);
    // This replaces the first selection rather than adding to it, and the active spread becomes
    // that of the selected frame.
    qv::selectFrames(UIDList(b->db(), {b->items()[1]}), true);
    EXPECT_EQ(selection->layoutSelection(), UIDList(b->db(), {b->items()[1]}));
    EXPECT_EQ(selection->lastOption2(), 2);
    EXPECT_EQ(host::activeContext()->spread, b->spread(1).GetUID());
    qv::deselectAll();
    EXPECT_TRUE(selection->layoutSelection().empty());

    b->story(u"0123456789\r");
    struct Row {
        const char* label;
        int start, length, wantStart, wantEnd;
    };
    // The story has 11 characters with its final return. The end is worked out from the start as
    // given, and both are then held within the story: -4 + 6 = 2 gives 0 to 2, and 8 + 100 ends at
    // 11. A negative length gives an empty range at the start.
    const Row rows[] = {
        {"inside", 2, 3, 2, 5},
        {"negative start", -4, 6, 0, 2},
        {"beyond the end", 8, 100, 8, 11},
        {"negative length", 5, -3, 5, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        qv::selectText(b->currentStory(), row.start, row.length);
        EXPECT_TRUE(selection->hasTextFocus());
        EXPECT_EQ(selection->focusStart(), row.wantStart);
        EXPECT_EQ(selection->focusEnd(), row.wantEnd);
    }
}

TEST_F(PageItemsTest, EnumFramesStopsWhenTheCallbackSaysSo) {
    b->pages(1).graphicFrame({0, 0, 1, 1}).graphicFrame({0, 0, 1, 1}).graphicFrame({0, 0, 1, 1});
    int seen = 0;
    // Returns true to go on. The second call counts to 2, and 2 < 2 is false, so the third frame
    // is not visited.
    const auto countTwo = [](const UIDRef&, void* context) {
        return ++*static_cast<int*>(context) < 2;
    };
    EXPECT_FALSE(qv::EnumFrames(b->items(), countTwo, &seen));
    EXPECT_EQ(seen, 2);
    // An empty list counts as completed, and the callback is not called.
    EXPECT_TRUE(qv::EnumFrames(UIDList(b->db()), countTwo, &seen));
    EXPECT_EQ(seen, 2);
}

TEST_F(PageItemsTest, ClosedDatabaseAnswersAsNone) {
    b->pages(1).textFrame({0, 0, 100, 100}, u"text\r");
    const UIDRef frame = b->last();
    host::GetApplication().documentCommands().Close(b->doc(), host::K2::kSuppressUI);
    // The reference still carries its old database, so the functions have to notice that it is
    // closed before they use it.
    EXPECT_FALSE(qv::isTextFrame(frame));
    EXPECT_EQ(qv::storyForFrame(frame), UIDRef::gNull);
    EXPECT_EQ(qv::boundsForFrame(frame, false), PMRect{});
    EXPECT_EQ(qv::getParentRef(frame), UIDRef::gNull);
    // Nothing is left to delete, which counts as success, unlike setting the bounds of a null
    // reference.
    EXPECT_EQ(qv::deleteFrame(frame), host::kSuccess);
}

} // namespace
