/*
 * Checks how composed text is spread over the frames of a story and when it counts as overset. A
 * paragraph style with a fixed-width font and a fixed leading becomes the document's default, so
 * line breaks and frame capacity follow from plain arithmetic on frame width and height. Tests
 * then reach the frame list through the frame's story and compare text ranges, frame order and
 * line positions. Each column is an entry of its own in that list, and composition has to be
 * current whenever the list is asked after a change.
 */
#include "host/IFrameList.h"

#include "text/composer.h"

#include "HostFixture.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IMultiColumnItem.h"
#include "host/IStyle.h"
#include "host/ITextModel.h"
#include "host/IWorkspace.h"
#include "host/pageItemUtils.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"
#include "host/textUtils.h"

#include <string>
#include <vector>

namespace {

using namespace host;
namespace ht = host::testing;

// DejaVu Sans Mono at 10 pt has a fixed advance; a leading of 12 makes every line 12 pt.
constexpr double kAdvance = 6.0205078125;
// Frame heights below are written as multiples of this, so a height of 3 * kLine holds exactly
// three lines and one point less holds two.
constexpr double kLine = 12;
// A frame width holding ten characters a line.
constexpr double kTenChars = 10.5 * kAdvance;
// Four lines of ten characters.
constexpr std::u16string_view kFourLines = u"aaaa bbbb cccc dddd eeee ffff gggg hhhh";

StyleAttributes mono() {
    StyleAttributes a;
    a.fontFamily = "DejaVu Sans Mono";
    a.fontStyle = "Book";
    a.fontSize = 10;
    a.leading = kLine;
    return a;
}

class FrameListTest : public HostTest {
protected:
    // Every story of the document gets the monospaced paragraph style.
    static void monoEverywhere(ht::DocBuilder& b) {
        // The style has to exist before it can be looked up by name and made the default.
        b.paraStyle("Mono", mono());
        IWorkspace* ws = b.db()->document()->workspace();
        ws->SetDefaultParaStyle(ws->FindStyleByName(StyleKind::kParagraph, u"Mono"));
    }
    // Goes from the frame to its story's UID, then to the text model and its frame list. The text
    // model is used unchecked, so the frame must be one that shows a story.
    static IFrameList* framesOf(const UIDRef& frame) {
        return textModelOf(UIDRef(frame.GetDataBase(), storyForFrame(frame)))->frameList();
    }
};

TEST_F(FrameListTest, OversetTable) {
    struct Row {
        const char* label;
        std::u16string text;
        std::vector<PMRect> frames; // threaded in this order
        int32_t columns;
        bool overset;
        // First text index and number of characters. A two-column frame needs two entries here,
        // because each column is an inner frame.
        std::vector<std::pair<int32_t, int32_t>> startSpan; // per inner frame
    };
    // At 10.5 advances, about 63.2 pt, ten characters (60.2 pt) fit and eleven (66.2 pt) do not.
    // kFourLines has 39 characters plus the final return, so 40 indexes in lines of ten. Three
    // lines take indexes 0 to 29 and leave ten overset; two frames of two lines take 20 each. The
    // empty story still has a span of 1, its final return.
    const std::vector<Row> rows = {
        {"a text that fits",
         u"aaaa bbbb cccc dddd eeee ffff",
         {{0, 0, kTenChars, 3 * kLine}},
         1,
         false,
         {{0, 30}}},
        {"one more line is overset",
         std::u16string(kFourLines),
         {{0, 0, kTenChars, 3 * kLine}},
         1,
         true,
         {{0, 30}}},
        {"two threaded frames take what one cannot",
         std::u16string(kFourLines),
         {{0, 0, kTenChars, 2 * kLine}, {0, 300, kTenChars, 300 + 2 * kLine}},
         1,
         false,
         {{0, 20}, {20, 20}}},
        {"a two-column frame fills column 1, then column 2",
         std::u16string(kFourLines),
         {{0, 0, 2 * kTenChars + 12, 2 * kLine}},
         2,
         false,
         {{0, 20}, {20, 20}}},
        {"an empty story fits", u"", {{0, 0, kTenChars, kLine}}, 1, false, {{0, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ht::DocBuilder b;
        monoEverywhere(b);
        b.textFrame(row.frames[0], row.text).columns(row.columns);
        // Starts at 1 because the first frame was made with the text; each later frame is created
        // empty and then joined to the thread.
        for (size_t i = 1; i < row.frames.size(); ++i) {
            b.textFrame(row.frames[i]).thread();
        }
        IFrameList* frames = framesOf(b.items().GetRef(0));
        ASSERT_NE(frames, nullptr);
        ASSERT_TRUE(frames->HasComposer());
        EXPECT_EQ(frames->IsOverset(), row.overset);
        // Has to stop the test on a mismatch, since the loop below uses the same index into
        // startSpan.
        ASSERT_EQ(frames->FrameCount(), static_cast<int32_t>(row.startSpan.size()));
        for (int32_t i = 0; i < frames->FrameCount(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(frames->TextStart(i), row.startSpan[static_cast<size_t>(i)].first);
            EXPECT_EQ(frames->TextSpan(i), row.startSpan[static_cast<size_t>(i)].second);
        }
    }
}

TEST_F(FrameListTest, AFramelessStoryHasNoFrameList) {
    ht::DocBuilder b;
    b.story(u"text without frames");
    EXPECT_EQ(textModelOf(b.currentStory())->frameList(), nullptr);
    // A story made without any text still holds its final return, so its length is 1 and not 0.
    const UIDRef created = createStory(b.db());
    ASSERT_NE(created.GetDataBase(), nullptr);
    EXPECT_EQ(textModelOf(created)->text(), u"\r");
    EXPECT_EQ(textModelOf(created)->frameList(), nullptr);
}

TEST_F(FrameListTest, FramesInThreadOrderAndTheFrameOfATextIndex) {
    ht::DocBuilder b;
    monoEverywhere(b);
    // One line in each of the two columns takes ten characters, and the second frame's two lines
    // take the other twenty: 0-9, 10-19 and 20-39.
    b.textFrame({0, 0, 2 * kTenChars + 12, kLine}, std::u16string(kFourLines)).columns(2);
    b.textFrame({0, 100, kTenChars, 100 + 2 * kLine}).thread();
    IFrameList* frames = framesOf(b.items().GetRef(0));
    ASSERT_EQ(frames->FrameCount(), 3);
    const auto* first =
        b.db()->instantiate<IMultiColumnItem>(textHolderForFrame(b.items().GetRef(0)));
    const auto* second =
        b.db()->instantiate<IMultiColumnItem>(textHolderForFrame(b.items().GetRef(1)));
    EXPECT_EQ(frames->GetNthFrameUID(0), first->hierarchy()->GetChildUID(0));
    EXPECT_EQ(frames->GetNthFrameUID(1), first->hierarchy()->GetChildUID(1));
    EXPECT_EQ(frames->GetNthFrameUID(2), second->hierarchy()->GetChildUID(0));
    // Three inner frames have indexes 0 to 2; an index past them gives the invalid UID.
    EXPECT_EQ(frames->GetNthFrameUID(3), kInvalidUID);
    EXPECT_EQ(frames->GetFrameIndex(second->hierarchy()->GetChildUID(0)), 2);
    // Both ends of each range are probed. Index 39 is the final return and still belongs to the
    // last frame, while 40 lies past the text and gives -1.
    const std::vector<std::pair<int32_t, int32_t>> indexFrame = {{0, 0},  {9, 0},  {10, 1}, {19, 1},
                                                                 {20, 2}, {39, 2}, {40, -1}};
    for (auto [index, frame] : indexFrame) {
        SCOPED_TRACE(index);
        EXPECT_EQ(frames->FrameIndexForTextIndex(index), frame);
    }
    EXPECT_FALSE(frames->IsOverset());
}

// The steps build on each other: each one leaves the frame in the state that the next one relies
// on, so they can't be reordered freely.
TEST_F(FrameListTest, CompositionFollowsEveryChange) {
    ht::DocBuilder b;
    monoEverywhere(b);
    b.textFrame({0, 0, kTenChars, 2 * kLine}, u"aaaa bbbb cccc");
    const UIDRef frame = b.last();
    IFrameList* frames = framesOf(frame);
    ITextModel* story = frames->GetTextModel();
    ASSERT_FALSE(frames->IsOverset());

    // Text.
    ASSERT_EQ(story->insert(story->TotalLength() - 1, u" dddd eeee"), kSuccess);
    // The text is now 24 characters, "aaaa bbbb " "cccc dddd " "eeee", which needs three lines
    // where 24 pt holds two.
    EXPECT_TRUE(frames->IsOverset());
    // Geometry.
    ASSERT_EQ(setItemBounds(frame, {0, 0, kTenChars, 3 * kLine}), kSuccess);
    EXPECT_FALSE(frames->IsOverset());
    // Inset.
    ASSERT_EQ(setTextInset(UIDList(frame), {0, 1, 0, 0}), kSuccess);
    // The second inset value is the top one. It leaves 35 pt of the 36, one point short of three
    // lines.
    EXPECT_TRUE(frames->IsOverset());
    ASSERT_EQ(setTextInset(UIDList(frame), {0, 0, 0, 0}), kSuccess);
    EXPECT_FALSE(frames->IsOverset());
    // A style's attributes.
    IWorkspace* ws = b.db()->document()->workspace();
    auto* monoStyle =
        b.db()->instantiate<IStyle>(ws->FindStyleByName(StyleKind::kParagraph, u"Mono"));
    // Written straight into the style, with no command and no call on the story, so the frame list
    // has to notice the change by itself. Three lines of 13 pt need 39 pt and the frame has 36.
    monoStyle->attributes().leading = 13;
    EXPECT_TRUE(frames->IsOverset());
    monoStyle->attributes().leading = kLine;
    EXPECT_FALSE(frames->IsOverset());
    // Columns.
    ASSERT_EQ(setTextColumns(UIDList(frame), 2, 0), kSuccess);
    // Five chars a column line now: "aaaa " "bbbb " "cccc " | "dddd " "eeee".
    EXPECT_EQ(frames->FrameCount(), 2);
    EXPECT_FALSE(frames->IsOverset());
    // Half of 63.2 pt is 31.6 pt, room for five characters (30.1 pt). Three lines fill column 1
    // with indexes 0 to 14, and column 2 gets the nine characters of "dddd eeee" and the final
    // return.
    EXPECT_EQ(frames->TextStart(1), 15);
    EXPECT_EQ(frames->TextSpan(1), 10);
    // A frame needs at least one column and an inset can't be negative; both calls are refused
    // with an error code.
    EXPECT_EQ(setTextColumns(UIDList(frame), 0, 0), kOutOfRange);
    EXPECT_EQ(setTextInset(UIDList(frame), {-1, 0, 0, 0}), kOutOfRange);
    // An inline frame taller than the frame.
    ASSERT_EQ(setTextColumns(UIDList(frame), 1, 0), kSuccess);
    // Confirms that the text fits again in one column, so the overset result below can only come
    // from the inline frame. That frame is 48 pt tall in a 36 pt frame.
    EXPECT_FALSE(frames->IsOverset());
    ASSERT_NE(newInlineFrame(story->GetRef(), 0, 5, 4 * kLine).GetDataBase(), nullptr);
    EXPECT_TRUE(frames->IsOverset());
}

TEST_F(FrameListTest, LinesArePlacedOnThePasteboardInsideTheInset) {
    ht::DocBuilder b;
    b.pages(2);
    monoEverywhere(b);
    b.onSpread(1).textFrame({100, 50, 300, 200}, u"a\rb").inset({5, 7, 0, 0});
    IFrameList* frames = framesOf(b.last());
    const auto& lines = frames->composition().lines;
    ASSERT_EQ(lines.size(), 2u);
    // The lines are compared with the frame's bounds on the pasteboard, not with the coordinates
    // given to the builder, which are relative to the spread.
    const PMRect bounds = *pathBounds(b.last());
    EXPECT_GT(bounds.top, 792); // the second spread lies below the first
    EXPECT_NEAR(lines[0].left, bounds.left + 5, 1e-9);
    EXPECT_NEAR(lines[0].top, bounds.top + 7, 1e-9);
    EXPECT_NEAR(lines[1].top, bounds.top + 7 + kLine, 1e-9);

    b.verticalJustification(Text::kVJBottom);
    // composition() is asked again rather than read through the earlier reference, because the
    // justification changed in between. The bottom inset is 0, so the last line starts one line
    // height above the frame's bottom edge.
    EXPECT_NEAR(frames->composition().lines[1].top, bounds.bottom - kLine, 1e-9);
}

// IsOverset() alone can't tell too much text from a missing composer: the same short text fits
// first and is overset once the composer is gone. HasComposer() tells the two cases apart.
TEST_F(FrameListTest, WithoutAComposerEveryStoryCountsAsOverset) {
    ht::DocBuilder b;
    monoEverywhere(b);
    b.textFrame({0, 0, 500, 500}, u"short");
    IFrameList* frames = framesOf(b.last());
    EXPECT_FALSE(frames->IsOverset());
    // Not switched back here; the reset in TearDown() clears the faults.
    ht::faults().noComposer = true;
    EXPECT_FALSE(frames->HasComposer());
    EXPECT_TRUE(frames->IsOverset());
}

} // namespace
