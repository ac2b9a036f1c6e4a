/*
 * Checks that editing a story keeps its text, style runs and anchored items consistent. Most tests
 * start from one story with a bold word and an inline frame; each edit goes through the text model
 * or a helper, and the text, runs and owned items are then compared as a whole. An inline frame
 * takes one anchor character in the text, and its wrapper ties that index to the frame, so
 * removing either side has to remove the other. Refused edits are checked by comparing a dump of
 * the whole database, which shows even a partial change.
 */
#include "host/ITextModel.h"

#include "HostFixture.h"
#include "host/CmdUtils.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IInlineWrapper.h"
#include "host/IStyle.h"
#include "host/IWorkspace.h"
#include "host/documentDump.h"
#include "host/pageItemUtils.h"
#include "host/testing/DocBuilder.h"
#include "host/textUtils.h"

#include <string>
#include <vector>

namespace {

using namespace host;
namespace ht = host::testing;

class TextModelTest : public HostTest {
protected:
    // "Hello world" with "world" bold and a frame anchored before "lo".
    void SetUp() override {
        // The reset comes first, since it would otherwise throw away the document that the builder
        // makes next.
        HostTest::SetUp();
        b_ = std::make_unique<ht::DocBuilder>();
        StyleAttributes bold;
        bold.fontStyle = "Bold";
        // Position 6 counts in the text before the inline is added. The anchor inserted at 3 on
        // the next line moves the bold run to 7, which is the index the tests use.
        b_->story(u"Hello world").charStyle("Bold", bold).applyCharStyle("Bold", 6, 5);
        b_->inlineFrame(3, 20, 10).label("Quorvane", u"<frameNum>2</frameNum>");
        story_ = textModelOf(b_->currentStory());
        bold_ = ws()->FindStyleByName(StyleKind::kCharacter, u"Bold");
        // The owned item is the inline's wrapper, not the frame; the frame itself is what
        // b_->last() gives.
        wrapper_ = story_->ownedItems().at(0).item;
    }

    IWorkspace* ws() const { return b_->db()->document()->workspace(); }

    std::unique_ptr<ht::DocBuilder> b_;
    ITextModel* story_ = nullptr;
    UID bold_ = kInvalidUID;
    UID wrapper_ = kInvalidUID;
};

TEST_F(TextModelTest, TheFixtureIsWhatTheTestsAssume) {
    EXPECT_EQ(story_->text(), u"Hel\uFFFClo world\r");
    // Eleven letters and spaces, one anchor character and the final return.
    EXPECT_EQ(story_->TotalLength(), 13);
    // Runs hold start, length and style. Together they cover the whole text without gaps, the
    // final return included: 7 + 5 + 1 = 13.
    EXPECT_EQ(story_->charRuns(),
              (std::vector<TextRun>{{0, 7, kInvalidUID}, {7, 5, bold_}, {12, 1, kInvalidUID}}));
    EXPECT_EQ(story_->ownedItems(), (std::vector<OwnedItemEntry>{{3, wrapper_, 0}}));
    const auto* wrapper = b_->db()->instantiate<IInlineWrapper>(wrapper_);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(wrapper->GetStoryUID(), story_->GetUID());
    EXPECT_EQ(wrapper->GetAnchorIndex(), 3);
    EXPECT_EQ(wrapper->GetFrameUID(), b_->last().GetUID());
    EXPECT_TRUE(isInlineFrame(b_->last()));
    EXPECT_EQ(story_->frameList(), nullptr);
}

TEST_F(TextModelTest, InsertAndRemoveKeepRunsAndAnchorsInPlace) {
    struct Row {
        const char* label;
        // Picks the call: true uses text, false uses length, and the other one is ignored.
        bool insert;
        int32_t pos;
        std::u16string text; // inserted
        int32_t length;      // removed
        std::u16string after;
        std::vector<TextRun> runs; // with B for bold
        int32_t anchor;            // -1: the inline is gone
    };
    // This UID belongs to the fixture's document. Each row builds a document of its own, so B
    // serves as a marker here and is swapped for that document's bold style before comparing.
    const UID B = bold_;
    const UID N = kInvalidUID;
    // Inserted text takes the style of the character before it: at 12 the bold run grows from 5 to
    // 6, while at 7 the plain run grows from 7 to 11. Text inserted at the anchor's own index
    // pushes it from 3 to 5, but text inserted at 4 leaves it. Removing four characters from 5
    // takes two plain and two bold ones, giving runs of 5 and 3. Once all bold text is gone, the
    // two plain runs join into one of 8.
    const std::vector<Row> rows = {
        {"insert at the start",
         true,
         0,
         u"Oh ",
         0,
         u"Oh Hel\uFFFClo world\r",
         {{0, 10, N}, {10, 5, B}, {15, 1, N}},
         6},
        {"insert at the anchor moves it along",
         true,
         3,
         u"XY",
         0,
         u"HelXY\uFFFClo world\r",
         {{0, 9, N}, {9, 5, B}, {14, 1, N}},
         5},
        {"insert after the anchor leaves it",
         true,
         4,
         u"XY",
         0,
         u"Hel\uFFFCXYlo world\r",
         {{0, 9, N}, {9, 5, B}, {14, 1, N}},
         3},
        {"insert after bold text continues it",
         true,
         12,
         u"!",
         0,
         u"Hel\uFFFClo world!\r",
         {{0, 7, N}, {7, 6, B}, {13, 1, N}},
         3},
        {"insert at the start of bold takes the character before",
         true,
         7,
         u"big ",
         0,
         u"Hel\uFFFClo big world\r",
         {{0, 11, N}, {11, 5, B}, {16, 1, N}},
         3},
        {"insert a character above U+FFFF",
         true,
         0,
         u"\U0001F600",
         0,
         u"\U0001F600Hel\uFFFClo world\r",
         {{0, 9, N}, {9, 5, B}, {14, 1, N}},
         5},
        {"remove before the anchor",
         false,
         0,
         u"",
         2,
         u"l\uFFFClo world\r",
         {{0, 5, N}, {5, 5, B}, {10, 1, N}},
         1},
        {"remove into bold text",
         false,
         5,
         u"",
         4,
         u"Hel\uFFFClrld\r",
         {{0, 5, N}, {5, 3, B}, {8, 1, N}},
         3},
        {"remove all bold text", false, 7, u"", 5, u"Hel\uFFFClo \r", {{0, 8, N}}, 3},
        {"remove nothing",
         false,
         4,
         u"",
         0,
         u"Hel\uFFFClo world\r",
         {{0, 7, N}, {7, 5, B}, {12, 1, N}},
         3},
        {"remove the anchor deletes the inline",
         false,
         2,
         u"",
         3,
         u"Heo world\r",
         {{0, 4, N}, {4, 5, B}, {9, 1, N}},
         -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ht::DocBuilder b;
        // Left with default attributes, because only the style's UID is compared in the runs.
        StyleAttributes bold;
        b.story(u"Hello world").charStyle("Bold", bold).applyCharStyle("Bold", 6, 5);
        b.inlineFrame(3, 20, 10);
        ITextModel* story = textModelOf(b.currentStory());
        const UID B2 =
            b.db()->document()->workspace()->FindStyleByName(StyleKind::kCharacter, u"Bold");
        const UID wrapper = story->ownedItems().at(0).item;
        const UID frame = b.last().GetUID();
        const ErrorCode err =
            row.insert ? story->insert(row.pos, row.text) : story->remove(row.pos, row.length);
        ASSERT_EQ(err, kSuccess);
        EXPECT_EQ(story->text(), row.after);
        std::vector<TextRun> expected = row.runs;
        for (TextRun& run : expected) {
            // Only the bold marker is replaced; unstyled runs keep the invalid UID.
            run.style = run.style == B ? B2 : run.style;
        }
        EXPECT_EQ(story->charRuns(), expected);
        if (row.anchor < 0) {
            EXPECT_TRUE(story->ownedItems().empty());
            // Both objects must be gone from the database, not merely dropped from the story's
            // list.
            EXPECT_EQ(b.db()->instantiate(wrapper), nullptr);
            EXPECT_EQ(b.db()->instantiate(frame), nullptr);
        } else {
            EXPECT_EQ(story->ownedItems(), (std::vector<OwnedItemEntry>{{row.anchor, wrapper, 0}}));
            // The recorded index and the anchor character in the text must agree after the edit.
            EXPECT_EQ(story->charAt(row.anchor), ITextModel::kAnchorCharacter);
        }
    }
}

TEST_F(TextModelTest, ARangeReachingTheFinalReturnIsRefused) {
    const std::string before = host::dump(b_->db());
    // The final return sits at index 12 and can't be removed, so a removal may reach at most to
    // 12. Even an empty range at 13 is refused. In the last case 5 + INT32_MAX doesn't fit in 32
    // bits, so a check that simply adds the two could let it through.
    const struct {
        const char* label;
        int32_t pos;
        int32_t length;
    } refused[] = {
        {"the whole text", 0, 13},      {"only the final return", 12, 1}, {"past the end", 5, 100},
        {"a negative position", -1, 2}, {"a negative length", 2, -1},     {"at the end", 13, 0},
        {"overflowing", 5, INT32_MAX},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(story_->remove(c.pos, c.length), kOutOfRange);
        EXPECT_EQ(host::dump(b_->db()), before);
    }
    const struct {
        const char* label;
        int32_t pos;
    } badInserts[] = {{"after the final return", 13}, {"negative", -1}};
    // Position 12, just before the final return, is the last one that accepts text; 13 is the
    // text's length.
    for (const auto& c : badInserts) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(story_->insert(c.pos, u"x"), kOutOfRange);
        EXPECT_EQ(host::dump(b_->db()), before);
    }
    // All but the final return goes, and the inline with it.
    EXPECT_EQ(story_->remove(0, 12), kSuccess);
    EXPECT_EQ(story_->text(), u"\r");
    // The runs shrink with the text to a single unstyled one for the return, never to an empty
    // list.
    EXPECT_EQ(story_->charRuns(), (std::vector<TextRun>{{0, 1, kInvalidUID}}));
    EXPECT_EQ(b_->db()->instantiate(wrapper_), nullptr);
}

TEST_F(TextModelTest, ZeroLengthApplySetsTheStyleOfTextTypedThere) {
    // With no characters to style, the call succeeds and the style is kept for text inserted at
    // that position.
    EXPECT_EQ(story_->applyCharStyle(1, 0, bold_), kSuccess);
    EXPECT_EQ(story_->charRuns().size(), 3u); // nothing changed yet
    ASSERT_EQ(story_->insert(1, u"ab"), kSuccess);
    EXPECT_EQ(story_->charStyleAt(1), bold_);
    EXPECT_EQ(story_->charStyleAt(2), bold_);
    // Index 3 is the old "e", moved along by the two inserted characters; the waiting style must
    // not spread to it.
    EXPECT_EQ(story_->charStyleAt(3), kInvalidUID);
    // Used once: the next text typed at the same place follows the character before.
    ASSERT_EQ(story_->insert(0, u"z"), kSuccess);
    EXPECT_EQ(story_->charStyleAt(0), kInvalidUID);

    // "[No character style]" after inserted bold text, as the fill does.
    const UID none = ws()->FindStyleByName(StyleKind::kCharacter, u"[No character style]");
    // The index of the final return. The character before it is bold, so without the zero-length
    // apply the inserted "." would be bold too.
    const int32_t end = story_->TotalLength() - 1;
    ASSERT_EQ(story_->applyCharStyle(end, 0, none), kSuccess);
    ASSERT_EQ(story_->insert(end, u"."), kSuccess);
    EXPECT_EQ(story_->charStyleAt(end), none);
    // A zero-length apply is accepted at the very end of the text, although an insert at that
    // position is refused.
    EXPECT_EQ(story_->applyCharStyle(story_->TotalLength(), 0, none), kSuccess);

    // A paragraph style is no character style; ranges outside the text are refused.
    const UID para = ws()->GetDefaultParaStyle();
    // The kind of style is reported as kInvalidItem and a bad range as kOutOfRange, so callers can
    // tell the two apart.
    EXPECT_EQ(story_->applyCharStyle(0, 2, para), kInvalidItem);
    EXPECT_EQ(story_->applyCharStyle(0, 100, bold_), kOutOfRange);
    EXPECT_EQ(story_->applyCharStyle(-1, 0, bold_), kOutOfRange);
}

TEST_F(TextModelTest, ParagraphStylesCoverWholeParagraphs) {
    StyleAttributes big;
    big.fontSize = 20;
    b_->paraStyle("Big", big);
    const UID bigStyle = ws()->FindStyleByName(StyleKind::kParagraph, u"Big");
    ITextModel* story = textModelOf(b_->story(u"one\rtwo\rthree").currentStory());
    // A range inside "two" styles all of "two" and its return.
    ASSERT_EQ(story->applyParaStyle(5, 1, bigStyle), kSuccess);
    // Index 5 is the "w" of "two". That paragraph starts at 4 and is four characters long with its
    // return, so the whole of it becomes one run.
    EXPECT_EQ(story->paraRuns(),
              (std::vector<TextRun>{{0, 4, kInvalidUID}, {4, 4, bigStyle}, {8, 6, kInvalidUID}}));
    // A return typed in "two" splits it; both halves keep the style.
    ASSERT_EQ(story->insert(5, u"\r"), kSuccess);
    // The text is now "one", "t", "wo" and "three". The two middle paragraphs share a style and so
    // form a single run of 2 + 3 = 5.
    EXPECT_EQ(story->paraRuns(),
              (std::vector<TextRun>{{0, 4, kInvalidUID}, {4, 5, bigStyle}, {9, 6, kInvalidUID}}));
    // Removing the return after "one" makes one paragraph with the first one's style.
    ASSERT_EQ(story->remove(3, 1), kSuccess);
    // "one" and "t" become "onet" with its return, five characters in the first paragraph's style,
    // which leaves "wo" and its return as the styled run of 3.
    EXPECT_EQ(story->text(), u"onet\rwo\rthree\r");
    EXPECT_EQ(story->paraRuns(),
              (std::vector<TextRun>{{0, 5, kInvalidUID}, {5, 3, bigStyle}, {8, 6, kInvalidUID}}));
    EXPECT_EQ(story->applyParaStyle(0, 1, bold_), kInvalidItem);
    // Unlike a character style, a paragraph style applied to an empty range takes effect at once,
    // on the paragraph around the position. Index 4 is that paragraph's return.
    EXPECT_EQ(story->applyParaStyle(0, 0, bigStyle), kSuccess);
    EXPECT_EQ(story->paraStyleAt(4), bigStyle);
}

TEST_F(TextModelTest, CharactersAboveFFFFTakeTwoIndexes) {
    ITextModel* story = textModelOf(b_->story(u"a\U0001D400b").currentStory());
    // One for "a", two for the character above U+FFFF, one for "b" and one for the final return.
    EXPECT_EQ(story->TotalLength(), 5);
    EXPECT_EQ(story->charAt(1), u'\xD835');
    EXPECT_EQ(story->charAt(2), u'\xDC00');
    // Indexes outside the text give a null character instead of an error, on both sides.
    EXPECT_EQ(story->charAt(5), u'\0');
    EXPECT_EQ(story->charAt(-1), u'\0');
    // Both halves go in one call; removing a single index would leave half a pair in the text.
    ASSERT_EQ(story->remove(1, 2), kSuccess);
    EXPECT_EQ(story->text(), u"ab\r");
}

TEST_F(TextModelTest, OwnedItemsOfARange) {
    const UIDRef second = newInlineFrame(b_->currentStory(), 9, 5, 5);
    ASSERT_NE(second.GetDataBase(), nullptr);
    ASSERT_EQ(story_->ownedItems().size(), 2u);
    const UID secondWrapper = story_->ownedItems()[1].item;
    EXPECT_EQ(story_->ownedItems()[1].index, 9);
    // The range (0, 9) ends before index 9, so it finds only the first inline at 3. The range
    // starting at 4 skips that one and finds the second.
    EXPECT_EQ(story_->ownedItems(0, 9).size(), 1u);
    EXPECT_EQ(story_->ownedItems(4, 10), (std::vector<OwnedItemEntry>{{9, secondWrapper, 0}}));
    EXPECT_EQ(story_->ownedItemAt(9), secondWrapper);
    EXPECT_EQ(story_->ownedItemAt(8), kInvalidUID);
    // A failed insertion gives the null reference, and that return value is how callers find out.
    EXPECT_EQ(newInlineFrame(b_->currentStory(), story_->TotalLength(), 5, 5), UIDRef::gNull);
}

// The opposite direction to removing the anchor: the frame is deleted by a command, and the text
// loses its anchor character and the database its wrapper.
TEST_F(TextModelTest, DeletingAnInlineFrameRemovesItsAnchor) {
    auto cmd = createCommand(kCmd::kDeletePageItems);
    cmd->SetItemList(UIDList(b_->last()));
    ASSERT_EQ(CmdUtils::ProcessCommand(cmd.get()), kSuccess);
    EXPECT_EQ(story_->text(), u"Hello world\r");
    EXPECT_TRUE(story_->ownedItems().empty());
    EXPECT_EQ(b_->db()->instantiate(wrapper_), nullptr);
}

TEST_F(TextModelTest, NoFrameEndsUpInsideItsOwnText) {
    // A text frame showing story A, and an inline text frame (story B) anchored in A.
    b_->textFrame({0, 0, 100, 100}, u"A");
    const UIDRef frameA = b_->last();
    const UIDRef storyA = b_->currentStory();
    // The inline shows story B while its anchor sits in story A, so B's frame is part of A's text.
    const UIDRef inlineText = newInlineFrame(storyA, 0, 50, 20, ContentType::kText);
    ASSERT_NE(inlineText.GetDataBase(), nullptr);
    const UIDRef storyB(b_->db(), storyForFrame(inlineText));
    ASSERT_NE(storyB.GetUID(), kInvalidUID);
    const std::string before = host::dump(b_->db());
    // Linking would let A flow into a frame anchored in A itself. Moving A's text into B would
    // carry the anchor of B's frame into B. Either way a frame would lie inside the text it shows,
    // so both are refused before anything changes.
    EXPECT_EQ(linkTextFrames(frameA, inlineText), kNotAllowed);
    EXPECT_EQ(moveStoryText(storyA, storyB), kNotAllowed);
    EXPECT_EQ(host::dump(b_->db()), before);
    // Copies are fine: the copy of the inline frame gets a story of its own.
    EXPECT_EQ(appendStoryCopy(storyA, storyA), kSuccess);
    // A held one inline; the appended copy of its text brings a second.
    EXPECT_EQ(textModelOf(storyA)->ownedItems().size(), 2u);
}

} // namespace
