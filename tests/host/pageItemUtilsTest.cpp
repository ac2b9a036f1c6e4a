/*
 * Checks the helpers that classify page items, work out their bounds and find their page, layer
 * and story. A builder creates a small document, and items are reached through references that
 * pair a database with a UID. The later tests change a frame and then read the bounds of what is
 * inside it, because resizing and moving treat the content differently. Coordinates are in points
 * and rectangles are given as left, top, right, bottom.
 */
#include "host/pageItemUtils.h"

#include "HostFixture.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IGraphicItem.h"
#include "host/IMultiColumnItem.h"
#include "host/IPage.h"
#include "host/ISplineItem.h"
#include "host/ISpread.h"
#include "host/IWorkspace.h"
#include "host/testing/DocBuilder.h"

namespace {

using namespace host;
namespace ht = host::testing;

class PageItemUtilsTest : public HostTest {};

TEST_F(PageItemUtilsTest, KindsOfItems) {
    ht::DocBuilder b;
    b.textFrame({0, 0, 10, 10}).graphicFrame({0, 0, 10, 10}).emptyFrame({0, 0, 10, 10});
    // Items are numbered in the order in which the builder added them, so 0 is the text frame and
    // 1 the graphic frame.
    const UIDRef text = b.items().GetRef(0);
    const UIDRef graphic = b.items().GetRef(1);
    EXPECT_TRUE(isTextFrame(text));
    EXPECT_FALSE(isGraphicFrame(text));
    EXPECT_TRUE(isGraphicFrame(graphic));
    EXPECT_FALSE(isTextFrame(graphic));
    EXPECT_FALSE(isGraphic(graphic));
    EXPECT_FALSE(isLineFrame(graphic));
    EXPECT_FALSE(isInlineFrame(graphic));
    // A null reference, or one with a UID but no database, must answer false instead of being
    // followed.
    EXPECT_FALSE(isTextFrame(UIDRef::gNull));
    EXPECT_FALSE(isGroupFrame(UIDRef(nullptr, graphic.GetUID())));
    EXPECT_EQ(storyForFrame(graphic), kInvalidUID);
    EXPECT_NE(storyForFrame(text), kInvalidUID);
    // The kind of the path decides what a line is: the item stays the same and becomes a line
    // frame as soon as its path kind changes.
    b.db()->instantiate<ISplineItem>(graphic.GetUID())->SetPathKind(PathKind::kLine);
    EXPECT_TRUE(isLineFrame(graphic));
}

TEST_F(PageItemUtilsTest, StrokeBoundsFollowTheAlignment) {
    ht::DocBuilder b;
    b.graphicFrame({10, 10, 20, 20});
    GraphicAttributes* a = graphicAttributes(b.last());
    ASSERT_NE(a, nullptr);
    a->strokeWeight = 4;
    const struct {
        const char* label;
        PMStrokeAlignment align;
        PMReal out;
    } cases[] = {{"centre", PMStrokeAlignment::kStrokeAlignCenter, 2},
                 {"inside", PMStrokeAlignment::kStrokeAlignInside, 0},
                 {"outside", PMStrokeAlignment::kStrokeAlignOutside, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        a->strokeAlignment = c.align;
        // With a weight of 4, a centred stroke reaches 2 beyond the path, an inside one 0 and an
        // outside one 4. The path from 10 to 20 thus gives 8 to 22, 10 to 20 and 6 to 24.
        EXPECT_EQ(strokeBounds(b.last()), (PMRect{10 - c.out, 10 - c.out, 20 + c.out, 20 + c.out}));
        EXPECT_EQ(pathBounds(b.last()), (PMRect{10, 10, 20, 20}));
    }
    // No stroke swatch, no stroke extent.
    a->stroke = b.db()->document()->workspace()->GetStockSwatch(0);
    // Weight 4 and the outside alignment are still set from the last case, so with a swatch the
    // result would be 6 to 24.
    EXPECT_EQ(strokeBounds(b.last()), (PMRect{10, 10, 20, 20}));
}

TEST_F(PageItemUtilsTest, OwnerPageIsThePageUnderTheCentre) {
    ht::DocBuilder b;
    b.pages(2, 144, 144);
    b.graphicFrame({10, 10, 50, 50});
    b.graphicFrame({130, 0, 170, 20}); // centre beyond the page's right edge
    b.onSpread(1).graphicFrame({0, 0, 20, 20});
    const auto pages = b.db()->document()->pages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(ownerPage(b.items().GetRef(0)), pages[0]);
    // This frame starts at 130 and overlaps the page, which ends at 144, but its centre is at 150.
    // Overlap is not enough to give it an owner.
    EXPECT_EQ(ownerPage(b.items().GetRef(1)), kInvalidUID);
    EXPECT_EQ(ownerPage(b.items().GetRef(2)), pages[1]);
    const auto* page = b.db()->instantiate<IPage>(pages[1]);
    // The page reports its place on the pasteboard, so the top of a page on the second spread
    // includes the offset of that spread.
    EXPECT_EQ(page->GetPasteboardBounds().top,
              b.db()->instantiate<ISpread>(b.spread(1).GetUID())->GetPasteboardOffset().y);
    EXPECT_EQ(spreadLayerForItem(b.items().GetRef(2)), b.spreadLayer(1, "Layer 1").GetUID());
}

TEST_F(PageItemUtilsTest, TextColumnsFollowTheFrame) {
    ht::DocBuilder b;
    b.textFrame({0, 0, 212, 100});
    auto* holder = b.db()->instantiate<IMultiColumnItem>(textHolderForFrame(b.last()));
    // The inset takes 6 points off the left and right sides, so a frame 212 wide leaves its inner
    // frame the range from 6 to 206.
    holder->SetInset({6, 0, 6, 0});
    const UID inner = holder->hierarchy()->GetChildUID(0);
    EXPECT_EQ(pathBounds(UIDRef(b.db(), inner)), (PMRect{6, 0, 206, 100}));
    // Inner frames are re-derived from the frame's bounds.
    ASSERT_EQ(setItemBounds(b.last(), {0, 0, 112, 50}), kSuccess);
    EXPECT_EQ(pathBounds(UIDRef(b.db(), inner)), (PMRect{6, 0, 106, 50}));
}

TEST_F(PageItemUtilsTest, ResizingAGraphicFrameLeavesItsContentInPlace) {
    ht::DocBuilder b;
    b.graphicFrame({100, 100, 200, 200});
    auto* image = b.db()->create<IGraphicItem>(kClass::kImageItem);
    image->SetNativeBounds({0, 0, 50, 40});
    // The link between frame and image is made from both ends: the image gets its parent here, and
    // the next line enters it among the frame's children.
    image->hierarchy()->setParentUID(b.last().GetUID());
    b.db()->instantiate(b.last().GetUID())->hierarchy()->insertChild(image->GetUID());
    const UIDRef content = image->GetRef();
    EXPECT_TRUE(isGraphic(content));
    // The image is 50 x 40 in its own coordinates and appears with its origin at the frame's top
    // left corner, 100, 100.
    EXPECT_EQ(pathBounds(content), (PMRect{100, 100, 150, 140}));
    ASSERT_EQ(setItemBounds(b.last(), {80, 90, 180, 190}), kSuccess);
    // The frame's corner went from 100, 100 to 80, 90, but the image keeps its place on the page.
    // Setting bounds has to make up for the shift of the parent.
    EXPECT_EQ(pathBounds(content), (PMRect{100, 100, 150, 140}));
    ASSERT_EQ(moveItemsBy(b.items(), {10, 10}), kSuccess);
    // Moving, unlike setting bounds, carries the content along, here by 10 in both directions.
    EXPECT_EQ(pathBounds(content), (PMRect{110, 110, 160, 150}));
    // Bounds that include the stroke inset the path by the stroke's extent.
    ASSERT_EQ(setItemBounds(b.last(), {0, 0, 100, 100}, true), kSuccess);
    // The frame's stroke reaches half a point beyond its path, so path and stroke together fill
    // the 100 x 100 that was asked for.
    EXPECT_EQ(pathBounds(b.last()), (PMRect{0.5, 0.5, 99.5, 99.5}));
}

} // namespace
