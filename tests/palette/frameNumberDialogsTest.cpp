/*
 * Checks the copying of frames in a grid on two levels: first the layout as plain arithmetic on a
 * record, then the dialogs run against a built document. In the dialog tests the clicks and typed
 * texts are queued on the driver before the call under test, which runs the dialog and uses them
 * up in order. The result is then read back from the document by collecting the page items that
 * the test did not make itself. Tag 1 confirms a dialog and tag 2 cancels it.
 */
#include "palette/frameNumberDialogs.h"

#include "document/dataNode.h"
#include "document/enumerations.h"
#include "document/pageItems.h"
#include "helpers/ToolDialogFixture.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/faults.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <tuple>
#include <vector>

namespace {

using qv::CopyFramesData;
using qv::GridCopy;

// The two default distances differ, so a mix-up of the axes shows in the expected offsets.
CopyFramesData grid(std::int32_t columns, std::int32_t rows, std::int32_t step, float dx = 10,
                    float dy = 20) {
    CopyFramesData data;
    data.columns = columns;
    data.rows = rows;
    data.step = step;
    data.dx = dx;
    data.dy = dy;
    return data;
}

TEST(CopyGrid, PositionsNumbersAndOffsets) {
    const struct {
        const char* label;
        CopyFramesData data;
        bool numbered;
        // Each entry is a number to add and an offset from the source. Columns and rows count what
        // is added to the source: 2 columns and 1 row give 2 copies beside it and a further row of
        // 3, five in all. The source's own place at 0, 0 is left out.
        std::vector<GridCopy> expected;
    } cases[] = {
        {"two columns, one more row",
         grid(2, 1, 1),
         true,
         {{1, 10, 0}, {2, 20, 0}, {3, 0, 20}, {4, 10, 20}, {5, 20, 20}}},
        {"a static frame's copies stay static",
         grid(2, 1, 1),
         false,
         {{0, 10, 0}, {0, 20, 0}, {0, 0, 20}, {0, 10, 20}, {0, 20, 20}}},
        {"a step of 3 over one column, one row",
         grid(1, 1, 3),
         true,
         {{3, 10, 0}, {6, 0, 20}, {9, 10, 20}}},
        {"columns 0, rows 2: two straight below", grid(0, 2, 1), true, {{1, 0, 20}, {2, 0, 40}}},
        {"negative columns: nothing at all", grid(-1, 3, 1), true, {}},
        {"negative rows: the first row only", grid(2, -4, 1), true, {{1, 10, 0}, {2, 20, 0}}},
        {"no columns, no rows", grid(0, 0, 1), true, {}},
        {"negative distances go left and up",
         grid(1, 1, 1, -5, -7),
         true,
         {{1, -5, 0}, {2, 0, -7}, {3, -5, -7}}},
        {"above the limit nothing is laid out", grid(qv::kMaxCopies + 1, 0, 1), true, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(qv::copyGrid(c.data, c.numbered), c.expected);
        // The count is not cut at the limit, although the layout is empty above it, so a caller
        // can tell too many copies from none. The last case has no rows, which makes its count the
        // number of columns.
        EXPECT_EQ(qv::copyGridCount(c.data), c.data.columns > qv::kMaxCopies
                                                 ? c.data.columns
                                                 : static_cast<std::int64_t>(c.expected.size()));
    }
}

TEST(CopyGrid, CountIn64Bits) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    // The largest request is 2^62 - 1 copies, which a signed 64-bit integer holds; the same sum in
    // 32 bits would overflow.
    EXPECT_EQ(qv::copyGridCount(grid(kMax, kMax, 1)),
              std::int64_t{kMax} + std::int64_t{kMax} * (std::int64_t{kMax} + 1));
    EXPECT_EQ(qv::copyGridCount(grid(0, kMax, 1)), kMax);
    // The limit itself is laid out.
    EXPECT_EQ(qv::copyGrid(grid(99, 99, 1), true).size(), 9999u);
    EXPECT_EQ(qv::copyGrid(grid(qv::kMaxCopies, 0, 1), true).size(),
              static_cast<std::size_t>(qv::kMaxCopies));
}

class FrameNumberDialog : public ToolDialogFixture {};

TEST_F(FrameNumberDialog, PresetsOkAndCancel) {
    // The 5s going in show that the record is overwritten with the presets and does not supply
    // them.
    qv::FrameNumberData data{5, 5};
    driver->click(1);
    ASSERT_TRUE(qv::getFrameNumberData(data));
    EXPECT_EQ(data.start, 1);
    EXPECT_EQ(data.step, 1);

    driver->setText(3, "10").setText(4, "-1").click(1);
    ASSERT_TRUE(qv::getFrameNumberData(data));
    EXPECT_EQ(data.start, 10);
    EXPECT_EQ(data.step, -1);

    // Opens with 1 and 1 again, not with the values of the last run.
    driver->click(1);
    ASSERT_TRUE(qv::getFrameNumberData(data));
    EXPECT_EQ(data.start, 1);
    EXPECT_EQ(data.step, 1);

    // Cancel returns false and the typed 7 does not reach the record.
    driver->setText(3, "7").click(2);
    EXPECT_FALSE(qv::getFrameNumberData(data));
    EXPECT_EQ(data.start, 1);
    EXPECT_EQ(data.step, 1);
}

// One copied page item as the test sees it.
struct Item {
    host::UID uid;
    std::int64_t number;
    qv::MyRect rect;
};

// The document is made after the base has reset the host and let go before the base resets it
// again. The UIDs in sources separate the frames a test placed from the copies made later.
class CopyFramesDialog : public ToolDialogFixture {
protected:
    void SetUp() override {
        ToolDialogFixture::SetUp();
        builder.emplace(true);
        builder->pages(1);
    }
    void TearDown() override {
        builder.reset();
        ToolDialogFixture::TearDown();
    }
    // A text frame at (x, 100), 50 x 30, with the frame number.
    host::UIDRef frame(float x, std::int64_t number) {
        builder->textFrame({x, 100, x + 50, 130});
        qv::setFrameNumberForFrame(builder->last(), number);
        sources.insert(builder->last().GetUID());
        return builder->last();
    }
    plat::Value uids(std::initializer_list<host::UIDRef> frames) const {
        plat::Value list = plat::Value::array();
        for (const auto& f : frames) {
            list.append(plat::Value(static_cast<std::int64_t>(f.GetUID())));
        }
        return list;
    }
    // The page items that are not sources, ordered by frame number, then left, then top.
    std::vector<Item> copies() {
        std::vector<Item> items;
        // The callback captures nothing and gets its state through the context pointer, so the
        // list and the set are bundled here. Both outlive the walk.
        struct Walk {
            std::vector<Item>* items;
            const std::set<host::UID>* sources;
        } walk{&items, &sources};
        qv::EnumBoxes(
            builder->doc(),
            [](const host::UIDRef& item, void* context) {
                auto* w = static_cast<Walk*>(context);
                if (w->sources->count(item.GetUID()) == 0) {
                    w->items->push_back(
                        {item.GetUID(), qv::frameNumberForFrame(item), qv::myRectForFrame(item)});
                }
                return true;
            },
            &walk);
        std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
            // Compares the number, then y, then x, so copies that share a number come row by row
            // and the order does not depend on how the document stores them.
            return std::tie(a.number, a.rect.y, a.rect.x) < std::tie(b.number, b.rect.y, b.rect.x);
        });
        return items;
    }
    bool copy(const plat::Value& frames) {
        host::UIDRef doc = builder->doc();
        return qv::copyFrames(doc, frames);
    }

    std::optional<host::testing::DocBuilder> builder;
    std::set<host::UID> sources;
};

TEST_F(CopyFramesDialog, GridOfANumberedFrame) {
    const host::UIDRef source = frame(10, 1);
    // Tags 3 and 4 are the columns and their distance, 5 and 6 the rows and theirs, 7 the step.
    driver->setText(3, "2").setText(4, "10").setText(5, "1").setText(6, "20").setText(7, "1");
    driver->click(1);
    ASSERT_TRUE(copy(uids({source})));

    // A point is 0.352777778 mm, so the 10 typed becomes about 28.35 points.
    const float dx = 10 / 0.352777778f; // 10 mm typed
    const float dy = 20 / 0.352777778f;
    EXPECT_NEAR(dx, 28.35f, 0.01f);
    // The source's number 1 is added to the grid's 1 to 5. The second row starts straight below
    // the source, at x = 10.
    const struct {
        std::int64_t number;
        float x;
        float y;
    } expected[] = {{2, 10 + dx, 100},
                    {3, 10 + 2 * dx, 100},
                    {4, 10, 100 + dy},
                    {5, 10 + dx, 100 + dy},
                    {6, 10 + 2 * dx, 100 + dy}};
    const std::vector<Item> made = copies();
    ASSERT_EQ(made.size(), std::size(expected));
    for (std::size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(expected[i].number);
        EXPECT_EQ(made[i].number, expected[i].number);
        EXPECT_NEAR(made[i].rect.x, expected[i].x, 0.01);
        EXPECT_NEAR(made[i].rect.y, expected[i].y, 0.01);
        // Size unchanged.
        EXPECT_FLOAT_EQ(made[i].rect.w, 50);
        EXPECT_FLOAT_EQ(made[i].rect.h, 30);
    }
    // Each copy is a command of its own.
    EXPECT_EQ(host::testing::commandCount(host::kCmd::kDuplicatePageItems), 5);
}

TEST_F(CopyFramesDialog, StepPresetContinuesTheDocumentsNumbers) {
    const host::UIDRef a = frame(0, 1);
    const host::UIDRef b = frame(60, 2);
    const host::UIDRef c = frame(120, 3);
    // The step field opens with the count of distinct numbers: one more row of the set
    // continues with 4, 5, 6.
    driver->setText(5, "1").setText(6, "40").click(1);
    ASSERT_TRUE(copy(uids({a, b, c})));
    const std::vector<Item> made = copies();
    ASSERT_EQ(made.size(), 3u);
    EXPECT_EQ(made[0].number, 4);
    EXPECT_EQ(made[1].number, 5);
    EXPECT_EQ(made[2].number, 6);
    // The first window text recorded shows the preset itself, which the numbers alone would not
    // prove.
    const std::string shown = driver->transcript().texts(plat::Transcript::Kind::kWindow).front();
    EXPECT_NE(shown.find("7=\"3\""), std::string::npos) << shown;
}

TEST_F(CopyFramesDialog, StaticFrameGivesStaticCopies) {
    const host::UIDRef source = frame(10, 0);
    // The typed step of 5 has no effect on a static frame: 1 + 1 x 2 copies, all of them with
    // number 0.
    driver->setText(3, "1").setText(5, "1").setText(7, "5").click(1);
    ASSERT_TRUE(copy(uids({source})));
    const std::vector<Item> made = copies();
    ASSERT_EQ(made.size(), 3u);
    for (const Item& item : made) {
        EXPECT_EQ(item.number, 0);
    }
}

TEST_F(CopyFramesDialog, FailedDuplicateSkipsThatCopyOnly) {
    const host::UIDRef source = frame(10, 1);
    // The third of four duplicate commands fails. That copy would have been number 4; the next
    // keeps 5 instead of moving up, and the call still returns true.
    host::testing::faults().failCommandCall[host::kCmd::kDuplicatePageItems] = {3};
    driver->setText(3, "4").setText(4, "10").setText(7, "1").click(1);
    ASSERT_TRUE(copy(uids({source})));
    std::vector<std::int64_t> numbers;
    for (const Item& item : copies()) {
        numbers.push_back(item.number);
    }
    EXPECT_EQ(numbers, (std::vector<std::int64_t>{2, 3, 5}));
}

TEST_F(CopyFramesDialog, MissingDuplicateCommandMakesNoCopy) {
    const host::UIDRef source = frame(10, 1);
    host::testing::faults().cannotCreateCommand.insert(host::kCmd::kDuplicatePageItems);
    driver->setText(3, "2").click(1);
    // True says that the dialog was confirmed, not that copies exist.
    EXPECT_TRUE(copy(uids({source})));
    EXPECT_TRUE(copies().empty());
    EXPECT_EQ(qv::frameNumberForFrame(source), 1);
}

TEST_F(CopyFramesDialog, CancelAndEmptySelection) {
    const host::UIDRef source = frame(10, 1);
    driver->setText(3, "3").click(2);
    EXPECT_FALSE(copy(uids({source})));
    EXPECT_EQ(host::testing::commandCount(host::kCmd::kDuplicatePageItems), 0);
    EXPECT_TRUE(copies().empty());

    driver->setText(3, "3").click(1);
    // An empty list that is confirmed returns true as well, so false stands for Cancel here.
    EXPECT_TRUE(copy(plat::Value::array()));
    EXPECT_TRUE(copies().empty());
}

TEST_F(CopyFramesDialog, TooManyCopiesAlerts) {
    const host::UIDRef a = frame(0, 1);
    const host::UIDRef b = frame(60, 2);
    // 2 frames x (100 + 49 x 101) = 10098 copies.
    driver->setText(3, "100").setText(5, "49").click(1);
    driver->expectAlert(plat::AlertButton::kFirst, "tooManyCopies");
    // Still open: fewer rows are taken.
    driver->setText(3, "1").setText(5, "0").click(1);
    ASSERT_TRUE(copy(uids({a, b})));
    EXPECT_EQ(copies().size(), 2u);

    // Now each frame asks for 2^62 - 1 copies. The two together make 2^63 - 2, still within a
    // signed 64-bit integer, and the alert comes instead of a layout.
    driver->setText(3, "2147483647").setText(5, "2147483647").click(1);
    driver->expectAlert(plat::AlertButton::kFirst, "tooManyCopies").click(2);
    EXPECT_FALSE(copy(uids({a, b})));
    // These two are the copies from the run before.
    EXPECT_EQ(copies().size(), 2u);
}

TEST_F(CopyFramesDialog, OkRefusesBadNumbers) {
    const struct {
        const char* label;
        long tag;
        const char* typed;
    } cases[] = {
        {"columns beyond 32 bits", 3, "99999999999"},
        {"rows beyond 32 bits", 5, "-99999999999"},
        {"step beyond 32 bits", 7, "3000000000"},
        {"a horizontal distance beyond a float", 4, "999999999999999999999999999999999999999"},
        {"a vertical grid beyond a float", 6, "300000000000000000000000000000000000000"},
    };
    const host::UIDRef source = frame(10, 1);
    // The hook has to be in place before the first dialog runs, or focusTrail would be empty when
    // it is read below.
    watchFocus();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::size_t beepsBefore = beeps();
        // The first click is refused, and the second ends the dialog that has stayed open.
        driver->setText(3, "1").setText(5, "1").setText(c.tag, c.typed).click(1).click(2);
        EXPECT_FALSE(copy(uids({source})));
        // Beeps add up over the whole test, so the difference is what counts.
        EXPECT_EQ(beeps(), beepsBefore + 1);
        // The focus is noted before each step is performed, so the last entry is the one the
        // refusal left, just before Cancel.
        EXPECT_EQ(focusTrail.back(), std::to_string(c.tag));
    }
    EXPECT_TRUE(copies().empty());
}

} // namespace
