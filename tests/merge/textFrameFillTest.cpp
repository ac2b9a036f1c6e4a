// Text-frame mode: the selected story filled with one copy of its text per record, its
// numbered inline frames with the records' images.

#include "merge/textFrameFill.h"

#include "datasource/MyTabData.h"
#include "document/dataNode.h"
#include "document/enumerations.h"
#include "document/frameLibrary.h"
#include "document/selection.h"
#include "host/Application.h"
#include "host/IDataBase.h"
#include "host/ISelectionManager.h"
#include "host/ITextModel.h"
#include "host/PlugInManager.h"
#include "host/UIDList.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"
#include "platform/core/utf.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using host::UIDRef;

// The context must point to an int. True is returned for each story because the count is right
// only if the enumeration goes through all of them.
bool countStory(host::ITextModel* /*story*/, void* context) {
    ++*static_cast<int*>(context);
    return true;
}

class TextFrameFill : public ::testing::Test {
protected:
    // The host is reset before the bundle is loaded, so the selection components register with a
    // fresh host. A failed load returns here; the test body is then skipped but TearDown still
    // runs, and resetting the empty optional does no harm.
    void SetUp() override {
        host::testing::resetHost();
        std::string error;
        ASSERT_EQ(manager_.LoadBundle(QV_SELECTION_BUNDLE, error), host::kSuccess) << error;
        host::GetApplication().setPlugInManager(&manager_);
        dir_ = qvtest::makeTempDir("textFrameFill");
        b.emplace(true);
        b->pages(1);
    }
    // The document is destroyed here and not left to the member destructors, which would run only
    // after the host had been reset beneath it.
    void TearDown() override {
        b.reset();
        // The windows' selections shut down while the bundle is still loaded.
        host::testing::resetHost();
    }
    static std::string textOf(const UIDRef& story) {
        return plat::toUtf8(
            story.GetDataBase()->instantiate<host::ITextModel>(story.GetUID())->text());
    }
    int storyCount() const {
        int count = 0;
        qv::EnumStories(b->doc(), countStory, &count);
        return count;
    }
    // Passes 0 for both positions, so no stretch of text is named. The tests still expect the
    // whole story to be filled: the story counts, not the range.
    void selectIn(const UIDRef& story) { host::activeSelection()->SelectText(story, 0, 0); }
    // The copies hold the same picture under different names, so only the path can show which
    // record an image came from. A failing copy throws and ends the test.
    std::string imageCopy(const std::string& name) const {
        const fs::path to = dir_ / name;
        fs::copy_file(fs::path(QV_SOURCE_DIR) / "examples/letter/logo.png", to,
                      fs::copy_options::overwrite_existing);
        return to.string();
    }

    // SetUp hands the application the address of this member, so it has to outlive everything a
    // test does with the host.
    host::PlugInManager manager_{host::GetApplication().plugInList(),
                                 host::GetApplication().serviceRegistry(),
                                 host::GetApplication().actionManager()};
    fs::path dir_;
    std::optional<host::testing::DocBuilder> b;
};

TEST_F(TextFrameFill, EveryRecordGetsAFilledCopyEndingAParagraph) {
    b->textFrame({36, 36, 400, 400}, u"<<Name>>\rfrom <<City>>");
    const UIDRef story = b->currentStory();
    const auto table =
        qv::MyTabData::tabDataWithString("Name\tCity\nAnna\tBonn\nBert\tKiel\nCarl\tUlm\n");
    ASSERT_EQ(table->numberOfRows(), 3);
    // Counted before the fill, so that a working story left behind would show up as a difference.
    const int stories = storyCount();
    selectIn(story);
    // Building the document may have left steps of its own. With the history emptied, the size of
    // 1 checked below means that the whole fill is a single undo step.
    host::GetApplication().history().clear();

    qv::processCurrentTextFrame(b->doc(), table.get());

    // Three copies of two paragraphs, each copy closed by its own \r, as in "Anna\rfrom Bonn\r";
    // one more \r stands at the end of the story.
    EXPECT_EQ(textOf(story), "Anna\rfrom Bonn\rBert\rfrom Kiel\rCarl\rfrom Ulm\r\r");
    EXPECT_EQ(storyCount(), stories) << "no extra story";
    const auto& steps = host::GetApplication().history().steps();
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_NE(steps[0].name.utf8().find("fillTextFrame"), std::string::npos)
        << steps[0].name.utf8();
}

// The # moves on to the following record after its value is written, but only inside the current
// copy. Copy 1 starts at R1 again although copy 0 had already used it, so three records still give
// three copies.
TEST_F(TextFrameFill, NextRecordMarkerAdvancesWithinOneCopy) {
    b->textFrame({36, 36, 400, 400}, u"<<Name#>> <<Name>>");
    const UIDRef story = b->currentStory();
    const auto table = qv::MyTabData::tabDataWithString("Name\nR0\nR1\nR2\n");
    selectIn(story);
    qv::processCurrentTextFrame(b->doc(), table.get());
    // The last copy runs out of records: its second value is empty.
    EXPECT_EQ(textOf(story), "R0 R1\rR1 R2\rR2 \r\r");
}

TEST_F(TextFrameFill, NumberedInlineFramesTakeTheirRecordsImages) {
    b->textFrame({36, 36, 400, 400}, u"<<Name>> x");
    const UIDRef story = b->currentStory();
    // Position 9 lies behind the eight characters of the placeholder and the blank. Replacing the
    // placeholder by a one-letter name therefore shifts the frame's anchor, and the fill has to
    // find the frame where it has moved to.
    b->inlineFrame(9, 40, 40);
    qv::setFrameNumberForFrame(b->last(), 1);
    qv::setColNameForFrame(b->last(), std::string("Pic"));
    const std::vector<std::string> images = {imageCopy("a.png"), imageCopy("b.png"),
                                             imageCopy("c.png")};
    const auto table = qv::MyTabData::tabDataWithString("Name\tPic\nA\t" + images[0] + "\nB\t" +
                                                        images[1] + "\nC\t" + images[2] + "\n");
    selectIn(story);
    const int stories = storyCount();

    qv::processCurrentTextFrame(b->doc(), table.get());

    std::vector<UIDRef> boxes;
    // The lambda captures nothing, so that it can serve as a plain callback; the vector travels
    // through the context. The order in which boxes arrive matters, because box i is compared with
    // image i.
    qv::EnumAnchoredBoxes(
        story,
        [](const UIDRef& box, const UIDRef&, int32_t, void* context) {
            static_cast<std::vector<UIDRef>*>(context)->push_back(box);
            return true;
        },
        &boxes);
    ASSERT_EQ(boxes.size(), 3u);
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        SCOPED_TRACE("copy " + std::to_string(i));
        EXPECT_EQ(qv::pathForFrame(boxes[i], false).value_or(""), images[i]);
        // A filled frame gives up its number and its column, so it no longer counts as a numbered
        // frame once its image is in place.
        EXPECT_EQ(qv::frameNumberForFrame(boxes[i]), 0);
        EXPECT_EQ(qv::colNameForFrame(boxes[i]), "");
    }
    EXPECT_EQ(storyCount(), stories);
}

// The single record names a file that is not created anywhere in the test. The copy keeps its
// frame, without an image, yet the number is removed just as after a successful placement.
TEST_F(TextFrameFill, MissingImageLeavesTheFrameEmptyAndClearsItsNode) {
    b->textFrame({36, 36, 400, 400}, u"x");
    const UIDRef story = b->currentStory();
    b->inlineFrame(1, 40, 40);
    qv::setFrameNumberForFrame(b->last(), 1);
    qv::setColNameForFrame(b->last(), std::string("Pic"));
    const auto table =
        qv::MyTabData::tabDataWithString("Pic\n" + (dir_ / "none.png").string() + "\n");
    selectIn(story);
    qv::processCurrentTextFrame(b->doc(), table.get());
    host::UIDList list(b->db());
    qv::EnumAnchoredBoxes(story, qv::collectNumberedInlineBoxes, &list);
    EXPECT_EQ(list.size(), 0u) << "the copy's frame lost its number";
    std::vector<UIDRef> boxes;
    qv::EnumAnchoredBoxes(
        story,
        [](const UIDRef& box, const UIDRef&, int32_t, void* context) {
            static_cast<std::vector<UIDRef>*>(context)->push_back(box);
            return true;
        },
        &boxes);
    ASSERT_EQ(boxes.size(), 1u);
    // Checks for no path at all, which is stricter than an empty one: the missing file's name must
    // not be left on the frame.
    EXPECT_FALSE(qv::pathForFrame(boxes[0], false).has_value());
}

TEST_F(TextFrameFill, NothingHappensWithoutRecordsOrSelection) {
    b->textFrame({36, 36, 400, 400}, u"<<Name>>");
    const UIDRef story = b->currentStory();
    b->graphicFrame({36, 420, 100, 500});
    const UIDRef graphic = b->last();
    const std::string before = textOf(story);
    const int stories = storyCount();
    host::GetApplication().history().clear();
    {
        SCOPED_TRACE("no records");
        selectIn(story);
        const auto empty = qv::MyTabData::tabDataWithString("Name\n");
        ASSERT_EQ(empty->numberOfRows(), 0);
        qv::processCurrentTextFrame(b->doc(), empty.get());
        // A null table must be accepted like one without rows; both calls are covered by the text
        // and history checks that follow.
        qv::processCurrentTextFrame(b->doc(), nullptr);
        EXPECT_EQ(textOf(story), before);
        EXPECT_TRUE(host::GetApplication().history().steps().empty());
    }
    {
        SCOPED_TRACE("no text selection");
        host::activeSelection()->DeselectAll();
        host::activeSelection()->Select(host::UIDList(graphic), 0, 0);
        // Makes sure that the selected graphic frame does not count as a text selection. The table
        // below has a record, so the missing story is the only reason left for doing nothing.
        ASSERT_EQ(qv::selectedText().story, UIDRef::gNull);
        const auto table = qv::MyTabData::tabDataWithString("Name\nA\n");
        qv::processCurrentTextFrame(b->doc(), table.get());
        EXPECT_EQ(textOf(story), before);
        EXPECT_EQ(storyCount(), stories);
    }
}

TEST_F(TextFrameFill, CollectorKeepsNumberedItemsOnly) {
    b->textFrame({36, 36, 400, 400}, u"ab");
    const UIDRef story = b->currentStory();
    b->inlineFrame(0, 10, 10);
    const UIDRef unnumbered = b->last();
    b->inlineFrame(1, 10, 10);
    qv::setFrameNumberForFrame(b->last(), 2);
    host::UIDList list(b->db());
    // Both calls return true, also for the skipped box: the result does not tell whether a box was
    // taken. Only the list shows that, with the frame numbered 2 as its one entry.
    EXPECT_TRUE(qv::collectNumberedInlineBoxes(unnumbered, story, 0, &list));
    EXPECT_TRUE(qv::collectNumberedInlineBoxes(b->last(), story, 1, &list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], b->last().GetUID());
}

} // namespace
