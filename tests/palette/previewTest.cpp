// The preview: the navigation arithmetic, and the palette filling the front document in place
// and putting it back.
#include "palette/preview.h"

#include "PaletteFixture.h"

#include "datasource/MyTabData.h"
#include "document/dataNode.h"
#include "document/documents.h"
#include "host/IDataBase.h"
#include "host/ISelectionManager.h"
#include "host/documentDump.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <optional>
#include <string>

namespace {

using qv::QuorvanePanelController;
using qv::sPanelController;

// A set is the group of records shown at once, and offset is its size. The last set is (records -
// 1) / offset, so 10 by 4 gives 9 / 4 = 2 and 8 by 4 gives 7 / 4 = 1. A target outside 0 to the
// last set is refused, as is a count or an offset that leaves no set at all. The sum of current
// and tag must not overflow: INT64_MAX plus 1 is a refusal too.
TEST(PreviewTarget, ChoosesTheSetOrRefuses) {
    const struct {
        const char* label;
        std::int64_t records, offset, current;
        // 2 and -2 jump to the last and the first set; other values are steps added to the current
        // set, so 100 from set 5 asks for set 105.
        long tag;
        std::optional<std::int64_t> target;
    } cases[] = {
        {"10 records by 4: last is set 2", 10, 4, 0, 2, 2},
        {"next from the last set", 10, 4, 2, 1, std::nullopt},
        {"first from the last set", 10, 4, 2, -2, 0},
        {"next from the first", 10, 4, 0, 1, 1},
        {"previous from the first", 10, 4, 0, -1, std::nullopt},
        {"8 records by 4: two sets exactly", 8, 4, 0, 2, 1},
        {"no records: first", 0, 4, 0, -2, std::nullopt},
        {"no records: last", 0, 4, 0, 2, std::nullopt},
        {"no records: next", 0, 4, 0, 1, std::nullopt},
        {"no numbered frame: offset 0", 10, 0, 0, 2, std::nullopt},
        {"a negative offset", 10, -3, 0, 1, std::nullopt},
        {"a step past the end", 10, 1, 5, 100, std::nullopt},
        {"a current past 64 bits", 10, 1, INT64_MAX, 1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(qv::previewTarget(c.records, c.offset, c.current, c.tag), c.target);
    }
}

class PreviewTest : public PaletteFixture {
protected:
    void SetUp() override {
        PaletteFixture::SetUp();
        // The tests and helpers reach the controller through this global. It has to be shown
        // before control() is used, which looks the views up in the palette's window.
        sPanelController = std::make_shared<QuorvanePanelController>();
        sPanelController->show();
        ASSERT_NE(palette(), nullptr);
    }

    // A one-page template whose text frames carry the frame numbers (0: static).
    host::UIDRef templateWith(std::initializer_list<int> numbers) {
        // Emplacing destroys the document of an earlier call, so a test that loops gets a fresh
        // template each round.
        builder.emplace(true);
        builder->pages(1);
        double y = 0;
        for (int n : numbers) {
            // Every frame holds the same placeholder, so the record number found in the text tells
            // which record filled it. Frames are 40 high and start 50 apart: 0, 50, 100.
            builder->textFrame({0, y, 200, y + 40}, u"<<Name>>");
            qv::setFrameNumberForFrame(builder->last(), n);
            y += 50;
        }
        return builder->doc();
    }
    // Records "R1" ... under "Name".
    void records(int count) {
        std::string text = "Name;City\n";
        for (int i = 1; i <= count; ++i) {
            text += "R" + std::to_string(i) + ";C\n";
        }
        auto table = qv::MyTabData::tabDataWithFile(writeFile("data.csv", text));
        // A failed assertion here leaves just this helper; the calling test carries on.
        ASSERT_NE(table, nullptr);
        ASSERT_EQ(table->numberOfRows(), count);
        sPanelController->setTabData(table);
    }
    // The dump without its first line, which names the next free UID, and without the
    // document's node once it holds the empty preview state (the stories are checked apart).
    static std::string dumpOf(const host::UIDRef& doc) {
        const std::string text = host::dump(doc.GetDataBase());
        std::string out;
        // Without a line break find gives npos, and adding 1 wraps to 0, so the whole text is
        // kept.
        std::size_t start = text.find('\n') + 1;
        while (start < text.size()) {
            // A last line without a line break ends at the text's size. For "h\nab" start is 2 and
            // end is 4; substr clips the extra character, and start becomes 5, which ends the
            // loop.
            const std::size_t end = std::min(text.find('\n', start), text.size());
            const std::string line = text.substr(start, end + 1 - start);
            // After a preview the document keeps a node with empty values that it didn't have
            // before. Leaving out exactly this text lets a restored document equal the original,
            // while a node with pairs still in it would show as a difference.
            if (line.find("<Quorvane><stories/><links/></Quorvane>") == std::string::npos) {
                out += line;
            }
            start = end + 1;
        }
        return out;
    }
    plat::View* control(const char* identifier) {
        return palette()->contentView()->viewWithIdentifier(identifier);
    }
    plat::Button& checkBox() { return *dynamic_cast<plat::Button*>(control("preview")); }
    std::string row() {
        return dynamic_cast<plat::TextField*>(control("previewRow"))->stringValue();
    }
    // Works like a click: the box changes first, then the handler reads its state. The handler may
    // set the box back to off when it refuses, so a test must read the state again afterwards.
    void setPreview(bool on) {
        checkBox().setState(on ? 1 : 0);
        sPanelController->doPreviewBtn(checkBox());
    }
    // The handler is given the pressed button and takes the direction from it.
    void move(const char* identifier) {
        sPanelController->doPreviewAdvanceBtn(*control(identifier));
    }
    // Counts over the whole transcript, so tests compare with an earlier count or with a running
    // total.
    std::size_t beeps() const { return driver->transcript().beepCount(); }
    // True needs all four buttons enabled; false says that at least one is disabled.
    bool navigationEnabled() {
        bool all = true;
        for (const char* button : {"first", "previous", "next", "last"}) {
            all = all && dynamic_cast<plat::Control*>(control(button))->isEnabled();
        }
        return all;
    }
    // "(none)" marks a value that was never stored, as opposed to the empty one left behind when a
    // preview is switched off.
    std::string stories(const host::UIDRef& doc) {
        return qv::stringForDoc(doc, "stories", std::nullopt).value_or("(none)");
    }
    std::string pageNum() {
        return sPanelController->previewData().get("pageNum").stringValue().value_or("(none)");
    }
};

TEST_F(PreviewTest, OnMovesAndOffGiveTheTemplateBack) {
    // Four numbered frames make a set of four records; the frame numbered 0 is static and takes
    // none. Set 0 therefore holds R1 to R4.
    const host::UIDRef doc = templateWith({1, 2, 3, 4, 0});
    records(10);
    const std::string original = dumpOf(doc);
    EXPECT_FALSE(navigationEnabled()) << "no preview at opening";

    setPreview(true);
    EXPECT_EQ(row(), "1");
    EXPECT_TRUE(navigationEnabled());
    const std::string first = dumpOf(doc);
    // R4 and R5 mark the edge of the set. R1 would be a poor probe, as it is also found in R10.
    EXPECT_NE(first.find("R4"), std::string::npos) << first;
    EXPECT_EQ(first.find("R5"), std::string::npos);
    EXPECT_NE(stories(doc), "") << "the pairs are stored";

    // The row is the set's first record counted from 1, so set 2 shows 2 * 4 + 1 = 9, while
    // pageNum is the set counted from 0. The beeps are running totals, and a refused move leaves
    // row and set as they were.
    const struct {
        const char* label;
        const char* button;
        const char* row;
        const char* pageNum;
        std::size_t beeps;
    } moves[] = {
        {"last shows set 2", "last", "9", "2", 0},
        {"next from the last beeps", "next", "9", "2", 1},
        {"previous", "previous", "5", "1", 1},
        {"first", "first", "1", "0", 1},
        {"previous from the first beeps", "previous", "1", "0", 2},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(m.label);
        move(m.button);
        EXPECT_EQ(row(), m.row);
        EXPECT_EQ(pageNum(), m.pageNum);
        EXPECT_EQ(beeps(), m.beeps);
    }
    move("last");
    const std::string last = dumpOf(doc);
    EXPECT_NE(last.find("R10"), std::string::npos) << "set 2 holds records 9 and 10";

    setPreview(false);
    EXPECT_EQ(dumpOf(doc), original);
    EXPECT_EQ(stories(doc), "");
    // Stored as empty, not removed: a missing value would compare unequal here.
    EXPECT_EQ(qv::stringForDoc(doc, "links", std::nullopt), std::string());
    EXPECT_EQ(row(), "");
    EXPECT_FALSE(navigationEnabled());
    EXPECT_TRUE(sPanelController->previewData().isNil());
    move("next");
    // Two beeps came from the table above and the move to the last set added none, so this is the
    // third.
    EXPECT_EQ(beeps(), 3u) << "no preview: a beep";
}

// With a count that divides evenly, 8 / 4 would name a set 2 with no records in it. The last set
// is 1, whose first row is 1 * 4 + 1 = 5.
TEST_F(PreviewTest, EightRecordsByFourMakeTwoSets) {
    templateWith({1, 2, 3, 4});
    records(8);
    setPreview(true);
    move("last");
    EXPECT_EQ(row(), "5");
    EXPECT_EQ(beeps(), 0u);
    move("next");
    EXPECT_EQ(beeps(), 1u);
}

TEST_F(PreviewTest, MovesBeepWithoutRecordsOrNumberedFrames) {
    const struct {
        const char* label;
        std::initializer_list<int> frames;
        int records;
    } cases[] = {
        {"no records", {1, 2}, 0},
        {"no numbered frame", {0}, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const host::UIDRef doc = templateWith(c.frames);
        const std::string original = dumpOf(doc);
        if (c.records > 0) {
            records(c.records);
        } else {
            // The palette is shared by both rounds, so the table is taken away explicitly and the
            // case doesn't depend on their order.
            sPanelController->setTabData(nullptr);
        }
        // The switch itself is accepted in both cases; it is the moves that are refused, "first"
        // included.
        setPreview(true);
        const std::size_t before = beeps();
        for (const char* button : {"first", "previous", "next", "last"}) {
            move(button);
        }
        EXPECT_EQ(beeps(), before + 4);
        // Switched off within the round, while the document it filled still exists: the next
        // template destroys it.
        setPreview(false);
        EXPECT_EQ(dumpOf(doc), original);
    }
}

TEST_F(PreviewTest, AnotherSelectionInTheSameDocumentKeepsTheRecords) {
    templateWith({1, 2, 3, 4});
    // The palette takes in the new document before the table is set by hand, so the later tick has
    // just the changed selection to react to.
    runFor(0.3);
    records(10);
    setPreview(true);
    host::ISelectionManager* selection = host::activeSelection();
    ASSERT_NE(selection, nullptr);
    ASSERT_EQ(selection->Select(host::UIDList(builder->items().GetRef(1)), 0, 0), host::kSuccess);
    runFor(0.3);
    // Shows that the palette did notice the new selection; without this the kept records would
    // prove nothing.
    ASSERT_EQ(sPanelController->selectedFrame(), builder->items().GetRef(1));
    EXPECT_EQ(checkBox().state(), 1);
    move("last");
    EXPECT_EQ(row(), "9");
    EXPECT_EQ(beeps(), 0u);
}

TEST_F(PreviewTest, SwitchingOnAHeldPreviewAgainKeepsTheTemplate) {
    const host::UIDRef doc = templateWith({1, 2});
    records(4);
    const std::string original = dumpOf(doc);
    setPreview(true);
    const std::string stored = stories(doc);
    // With two frames a set, the next set is 1 and its first row is 1 * 2 + 1 = 3.
    move("next");
    // The check box went off without the preview (a refused switch, a click before the tick).
    checkBox().setState(0);
    setPreview(true);
    // A second backup would save the filled text as if it were the template, and switching off
    // would then bring back records instead of placeholders.
    EXPECT_EQ(stories(doc), stored) << "no second backup of the filled stories";
    EXPECT_EQ(row(), "3") << "still the set on show";
    setPreview(false);
    EXPECT_EQ(dumpOf(doc), original);
}

// The stored text is a list of numbers parted by blanks, read two at a time as source and
// destination. "11 12 13 14 15" gives 11 with 12 and 13 with 14; 15 has no partner. Loading
// returns whether a preview is held.
TEST_F(PreviewTest, ADocumentsStoriesRebuildThePairs) {
    const host::UIDRef doc = templateWith({1});
    const struct {
        const char* label;
        const char* stories;
        bool held;
        std::vector<std::string> src, dst;
    } cases[] = {
        {"none stored", "", false, {}, {}},
        {"two pairs", "11 12 13 14", true, {"11", "13"}, {"12", "14"}},
        {"an odd last item is left out", "11 12 13 14 15", true, {"11", "13"}, {"12", "14"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        qv::setStringForDoc(doc, "stories", std::string(c.stories));
        EXPECT_EQ(sPanelController->loadPreviewData(), c.held);
        const plat::Value data = sPanelController->previewData();
        EXPECT_EQ(data.isNil(), !c.held);
        // When the data is nil, these lookups yield no items, so both lists stay empty as the
        // first case expects.
        std::vector<std::string> src, dst;
        for (const auto& item : data.get("srcStory").items()) {
            src.push_back(item.stringValue().value_or("?"));
        }
        for (const auto& item : data.get("dstStory").items()) {
            dst.push_back(item.stringValue().value_or("?"));
        }
        EXPECT_EQ(src, c.src);
        EXPECT_EQ(dst, c.dst);
    }
}

TEST_F(PreviewTest, APreviewHeldByAnotherDocumentComesBackWithIt) {
    const host::UIDRef doc = templateWith({1, 2});
    runFor(0.3);
    records(4);
    const std::string original = dumpOf(doc);
    setPreview(true);
    ASSERT_NE(dumpOf(doc), original);

    // A builder of its own keeps the first document open; reusing the fixture's would destroy it.
    std::optional<host::testing::DocBuilder> other;
    other.emplace(true);
    other->pages(1).textFrame({0, 0, 100, 100}, u"other");
    runFor(0.3);
    EXPECT_EQ(sPanelController->frontDoc(), other->doc());
    EXPECT_EQ(checkBox().state(), 0) << "the other document holds no preview";

    ASSERT_TRUE(qv::makeDocActive(doc));
    runFor(0.3);
    EXPECT_EQ(sPanelController->frontDoc(), doc);
    EXPECT_EQ(checkBox().state(), 1) << "held by the document";
    const std::size_t before = beeps();
    move("next");
    move("last");
    // What comes back from the document is the pairs, without a current set, so moves are refused.
    // The pairs are still enough to restore the template below.
    EXPECT_EQ(beeps(), before + 2) << "the pairs alone hold no set";
    setPreview(false);
    EXPECT_EQ(dumpOf(doc), original);
    EXPECT_EQ(stories(doc), "");
    other.reset();
}

TEST_F(PreviewTest, NoDocumentOrTextFrameModeSwitchesTheCheckBoxOff) {
    driver->expectAlert(plat::AlertButton::kFirst, "noDocOpen");
    setPreview(true);
    EXPECT_EQ(checkBox().state(), 0);

    const host::UIDRef doc = templateWith({1});
    qv::setModeForDoc(doc, 1);
    const std::string original = dumpOf(doc);
    // The palette learns the document's mode at its tick, and the switch has to meet mode 1 to be
    // refused for that reason.
    runFor(0.3);
    ASSERT_EQ(sPanelController->mode(), 1);
    driver->expectAlert(plat::AlertButton::kFirst, "previewModeErr");
    setPreview(true);
    EXPECT_EQ(checkBox().state(), 0);
    EXPECT_EQ(dumpOf(doc), original) << "nothing else changes";
    EXPECT_TRUE(sPanelController->previewData().isNil());
}

} // namespace
