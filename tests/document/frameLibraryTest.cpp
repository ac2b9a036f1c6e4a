/*
 * Checks the qv functions that read and change page items: strokes, fills, corners, position,
 * groups, text threading, links, object styles and the clipboard. A test builds a small document
 * through the fixture's builder b, calls qv functions on a UIDRef and reads the effect back
 * through a qv getter or straight from the host interfaces. Failure shows up as a result code, an
 * empty value or a log line, depending on the function. Within a test the steps often act on the
 * same items, so a later expectation can rest on what an earlier step left behind.
 */
#include "document/frameLibrary.h"

#include "PageItemFixture.h"
#include "document/pageItems.h"
#include "foundation/log.h"
#include "host/Application.h"
#include "host/CmdUtils.h"
#include "host/Command.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IGraphicItem.h"
#include "host/IMultiColumnItem.h"
#include "host/ISelectionManager.h"
#include "host/ISplineItem.h"
#include "host/IStyle.h"
#include "host/ITextModel.h"
#include "host/IWaxStrand.h"
#include "host/IWorkspace.h"
#include "host/documentFile.h"
#include "host/pageItemUtils.h"
#include "host/textUtils.h"
#include "platform/core/utf.h"

#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using host::PMRect;
using host::UIDList;
using host::UIDRef;
using qv::Text;

class FrameLibraryTest : public LoggedPageItemTest {
protected:
    host::GraphicAttributes& attrs(const UIDRef& item) {
        // A live reference, so tests can both read what a qv setter stored and put in values
        // without going through one. The item has to be a spline item in b's database.
        return b->db()->instantiate<host::ISplineItem>(item.GetUID())->attributes();
    }
    bool logged(const std::string& message) const {
        // Prefix and line end are part of the search, so a message has to match a line from its
        // first tab to its end. The whole of logged_ is searched, so a check that a message is
        // absent must come before the step that produces it.
        return logged_.find("Quorvane::" + message + "\n") != std::string::npos;
    }
    // The number of images pdfimages lists in a fresh export of the document.
    int exportedImages(const std::string& name) {
        const fs::path out = dir / name;
        auto cmd = host::createCommand(host::kCmd::kPDFExport);
        cmd->outputFileData()->Set(host::IDFile(out.string()));
        const UIDList pages(b->db(), b->db()->document()->pages());
        cmd->SetItemList(pages);
        cmd->outputPagesData()->InitializeFrom(pages, false);
        if (host::CmdUtils::ProcessCommand(cmd.get()) != host::kSuccess) {
            // Keeps a failed export apart from one that draws no image, which gives 0.
            return -1;
        }
        std::istringstream lines(run("pdfimages -list '" + out.string() + "'"));
        int images = 0;
        std::string line;
        // n counts lines from 0, and 0 and 1 are the heading and its rule. A row that begins "1 0
        // image" is counted, while one that begins "1 1 smask" is not, so a picture with
        // transparency counts once.
        for (int n = 0; std::getline(lines, line); ++n) {
            std::istringstream fields(line);
            std::string page, num, type;
            fields >> page >> num >> type;
            images += n >= 2 && type == "image" ? 1 : 0; // after the header; soft masks apart
        }
        return images;
    }
};

TEST_F(FrameLibraryTest, StrokeWidthTwoSetsSwatchWeightAndAlignment) {
    b->pages(1).graphicFrame({0, 0, 10, 10});
    const UIDRef item = b->last();
    struct Row {
        const char* label;
        float weight;
        const char* swatch;
        float wantWeight;
        host::PMStrokeAlignment alignment;
    };
    // The rows run in order on one frame: the negative width expects 0.5 because the row before it
    // set that.
    const Row rows[] = {
        {"zero", 0, "None", 0, host::PMStrokeAlignment::kStrokeAlignInside},
        {"half a point", 0.5f, "Black", 0.5f, host::PMStrokeAlignment::kStrokeAlignInside},
        {"negative: unchanged", -1, "Black", 0.5f, host::PMStrokeAlignment::kStrokeAlignInside},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        qv::setStrokeWidth2(item, row.weight);
        EXPECT_EQ(qv::strokeColorNameForFrame(item), row.swatch);
        EXPECT_EQ(attrs(item).strokeWeight, row.wantWeight);
        EXPECT_EQ(attrs(item).strokeAlignment, row.alignment);
    }
    // A "None" stroke has no width, whatever the weight says.
    attrs(item).strokeWeight = 3;
    // The stored weight stays 3 while the swatch is None; getStrokeWidth reports 0 for it, and the
    // 3 is back as soon as the swatch is Black.
    qv::setStrokeColor(item, Text("None"));
    EXPECT_EQ(qv::getStrokeWidth(item), 0);
    qv::setStrokeColor(item, Text("Black"));
    EXPECT_EQ(qv::getStrokeWidth(item), 3);
    qv::setStrokeWidth(item, -2);
    EXPECT_EQ(qv::getStrokeWidth(item), 3);
    qv::setStrokeAlignment(item, host::PMStrokeAlignment::kStrokeAlignOutside);
    EXPECT_EQ(attrs(item).strokeAlignment, host::PMStrokeAlignment::kStrokeAlignOutside);
    EXPECT_EQ(qv::getStrokeWidth(UIDRef::gNull), 0);
}

TEST_F(FrameLibraryTest, ColoursByNameAndUID) {
    b->pages(1).graphicFrame({0, 0, 10, 10}).graphicFrame({0, 0, 10, 10});
    const host::UID black = qv::getColorUID(b->db(), Text("Black"));
    ASSERT_NE(black, 0u);
    EXPECT_EQ(qv::getColorUID(b->db(), Text("Chartreuse")), 0u);
    EXPECT_EQ(qv::getColorUID(nullptr, Text("Black")), 0u);
    qv::setFillColor(b->items(), Text("Black"));
    EXPECT_EQ(qv::fillColorNameForFrame(b->items().GetRef(1)), "Black");
    qv::setFillColor(b->items(), Text("Chartreuse")); // no such swatch: nothing changes
    EXPECT_EQ(qv::fillColorNameForFrame(b->items().GetRef(0)), "Black");
    // UID 0 is ignored, not taken as a wish to clear the fill: the frame stays Black.
    qv::setFillColor(b->items().GetRef(0), host::UID(0));
    EXPECT_EQ(attrs(b->items().GetRef(0)).fill, black);
    EXPECT_EQ(qv::fillColorNameForFrame(UIDRef::gNull), std::nullopt);
    EXPECT_EQ(qv::applyBGColor(b->last(), Text("Black")), host::kFailure);
}

TEST_F(FrameLibraryTest, CornersAndStrokeTypes) {
    b->pages(1).graphicFrame({0, 0, 10, 10});
    const UIDRef item = b->last();
    EXPECT_EQ(qv::cornerRadiusForFrame(item), 0);
    attrs(item).cornerEffect = host::kClass::kCornerEffect;
    attrs(item).cornerRadius = 6;
    EXPECT_EQ(qv::cornerRadiusForFrame(item), 6);
    // The radius of 6 is still stored, but it counts only together with a corner effect that
    // cornerRadiusForFrame knows, so this class gives 0.
    attrs(item).cornerEffect = 0x1234;
    EXPECT_EQ(qv::cornerRadiusForFrame(item), 0);

    const host::IDocument* doc = b->db()->document();
    const host::UID dashed = qv::strokerForName(doc, Text("Dashed"));
    ASSERT_NE(dashed, 0u);
    EXPECT_EQ(qv::strokerForName(doc, Text("Wavy")), 0u);
    EXPECT_EQ(qv::strokerForName(nullptr, Text("Dashed")), 0u);
    EXPECT_EQ(qv::setFrameType(item, Text("")), host::kSuccess);
    EXPECT_EQ(qv::setFrameType(item, Text("Wavy")), host::kFailure);
    EXPECT_EQ(qv::setFrameType(item, Text("Dashed")), host::kSuccess);
    EXPECT_EQ(attrs(item).strokeType, dashed);
}

TEST_F(FrameLibraryTest, MoveFrameToLandsTheCornerAndLogsIt) {
    b->pages(1).graphicFrame({10, 20, 30, 50});
    const UIDRef item = b->last();
    // The target is for the top left corner and the size of 20 by 30 is kept, so the right and
    // bottom edges land at 100 + 20 and 200 + 30.
    qv::moveFrameTo(item, 100, 200);
    EXPECT_TRUE(logged("moveFrame: [10.0 20.0] --> [100.0 200.0]")) << logged_;
    EXPECT_EQ(qv::boundsForFrame(item, false), (PMRect{100, 200, 120, 230}));
    qv::moveFrameBy(item, 1.5f, -2.0f);
    EXPECT_EQ(qv::boundsForFrame(item, false), (PMRect{101.5, 198, 121.5, 228}));
    EXPECT_EQ(qv::offsetFrame(item, -1.5, 2), host::kSuccess);
    EXPECT_EQ(qv::boundsForFrame(item, false), (PMRect{100, 200, 120, 230}));
    EXPECT_EQ(qv::moveFramesBy(UIDList(item), 0, 10), host::kSuccess);
    qv::moveFrameTo(item, host::PMPoint{0, 0});
    EXPECT_EQ(qv::boundsForFrame(item, false), (PMRect{0, 0, 20, 30}));
    qv::moveFrameBy(UIDRef(b->db(), 0), 5.0, 5.0); // names nothing
}

TEST_F(FrameLibraryTest, GroupsNeedTwoItems) {
    b->pages(1).graphicFrame({0, 0, 10, 10}).graphicFrame({20, 0, 30, 10});
    // Counted beforehand to show that a list of one item sends no group command at all, and is not
    // logged as a failure.
    const int32_t groups = host::testing::commandCount(host::kCmd::kGroup);
    EXPECT_EQ(qv::groupFrames(UIDList(b->items().GetRef(0))), UIDRef::gNull);
    EXPECT_EQ(host::testing::commandCount(host::kCmd::kGroup), groups);
    EXPECT_FALSE(logged("\t####\tgrouping failed!"));

    const UIDRef group = qv::groupFrames(b->items().GetRef(0), b->items().GetRef(1));
    ASSERT_NE(group, UIDRef::gNull);
    EXPECT_TRUE(qv::isGroupFrame(group));
    EXPECT_EQ(qv::boundsForFrame(group, false), (PMRect{0, 0, 30, 10}));
    qv::dumpUID(group);
    EXPECT_TRUE(logged("\tuid: " + std::to_string(group.GetUID())));
    // Members are logged one tab deeper than the group, and the form that takes a bare UID logs
    // without a tab.
    EXPECT_TRUE(logged("\t\tuid: " + std::to_string(b->items()[0])));
    qv::dumpUID(group.GetUID());
    EXPECT_TRUE(logged("uid: " + std::to_string(group.GetUID())));

    qv::ungroupFrame(group);
    EXPECT_EQ(b->db()->instantiate(group.GetUID()), nullptr);
    // Has to come before the next call, which puts this very message into the log.
    EXPECT_FALSE(logged("\t####\tungrouping failed!"));
    qv::ungroupFrames(UIDList(b->items().GetRef(0))); // no group
    EXPECT_TRUE(logged("\t####\tungrouping failed!"));
}

TEST_F(FrameLibraryTest, TextFramesInsetColumnsThreadingAndLines) {
    b->pages(1)
        .textFrame({0, 0, 200, 100}, u"one\rtwo\rthree\r")
        .textFrame({0, 200, 200, 300}, u"")
        .textFrame({0, 400, 200, 500}, u"")
        .graphicFrame({300, 0, 400, 100});
    const UIDRef first = b->items().GetRef(0);
    const UIDRef graphic = b->items().GetRef(3);
    // The inset goes to all four sides. textInsetForFrame adds two sides together, hence 4 + 4 =
    // 8.
    qv::setTextInsetForFrame(first, 4);
    EXPECT_EQ(qv::textInsetRectForFrame(first), (PMRect{4, 4, 4, 4}));
    EXPECT_EQ(qv::textInsetForFrame(first), 8);
    EXPECT_EQ(qv::textInsetForStory(qv::storyForFrame(first)), 8);
    EXPECT_EQ(qv::textInsetForFrame(graphic), 0);
    EXPECT_EQ(qv::textInsetRectForFrame(UIDRef::gNull), PMRect{});

    qv::setNumberOfColumnsForFrame(first, 2, 0);
    EXPECT_EQ(qv::numberOfColumnsForFrame(first), 2);
    qv::setNumberOfColumnsForFrame(graphic, 2, 0);
    EXPECT_TRUE(logged("\t####\tsetNumberOfColumns failed!"));
    EXPECT_EQ(qv::numberOfColumnsForFrame(graphic), 0);

    // One item threads nothing; a list threads each into the next.
    EXPECT_EQ(qv::linkTextFrames(UIDList(first)), host::kSuccess);
    EXPECT_EQ(qv::frameListForStory(qv::storyForFrame(first)).size(), 1u);
    EXPECT_EQ(qv::linkTextFrames(first, graphic, false), host::kFailure);
    const UIDList three(b->db(), {b->items()[0], b->items()[1], b->items()[2]});
    EXPECT_EQ(qv::linkTextFrames(three), host::kSuccess);
    EXPECT_EQ(qv::frameListForStory(qv::storyForFrame(first)), three);

    qv::setVerticalJustificationForStory(qv::storyForFrame(first), host::Text::kVJBottom);
    for (std::size_t i = 0; i < three.size(); ++i) {
        // The setting is read from the text holder behind each frame, not from the frame, and
        // setting it for the story has to reach all three.
        const host::UID holder = host::textHolderForFrame(three.GetRef(i));
        EXPECT_EQ(b->db()->instantiate<host::IMultiColumnItem>(holder)->GetVerticalJustification(),
                  host::Text::kVJBottom);
    }

    const host::IWaxStrand strand(qv::storyForFrame(first));
    float height = 0;
    const float y0 = qv::getYPos(&strand, 0, &height);
    // Index 4 is the t of "two", since "one" and its return take 0 to 3. It lies one line lower,
    // and y grows downwards, so y1 is the larger. The height pointer may be null when it is not
    // wanted.
    const float y1 = qv::getYPos(&strand, 4, nullptr);
    EXPECT_GT(height, 0);
    EXPECT_GT(y0, 4);
    EXPECT_GT(y1, y0);
    EXPECT_EQ(qv::getYPos(nullptr, 0, nullptr), -1000);
    b->story(u"frameless\r");
    // A story without frames has no lines to measure, so it gets the same -1000 as a null strand.
    const host::IWaxStrand none(b->currentStory());
    EXPECT_EQ(qv::getYPos(&none, 0, &height), -1000);
}

TEST_F(FrameLibraryTest, LinksTouchedRemovedAndEmbedded) {
    const std::string png = pngCopy();
    b->pages(1).graphicFrame({0, 0, 100, 100}).image(png);
    UIDRef frame = b->last();
    const UIDRef link = qv::linkForFrame(frame);
    ASSERT_NE(link, UIDRef::gNull);
    // The flag chooses between the frame and the content inside it, the frame's child.
    EXPECT_EQ(qv::frameForLink(link, true), frame);
    EXPECT_EQ(qv::frameForLink(link, false), qv::getChildRef(frame));
    EXPECT_EQ(qv::pathForFrame(frame, false), png);
    // Starts with a value that the call must replace, so kResourceUnmodified shows that it was
    // written.
    host::ILink::ResourceModificationState state = host::ILink::kResourceMissing;
    EXPECT_EQ(qv::pathForLink(link, &state, false), png);
    EXPECT_EQ(state, host::ILink::kResourceUnmodified);
    EXPECT_FALSE(qv::isModifiedLink(link));
    EXPECT_FALSE(qv::isMissingLink(link));

    // Touched: modified, until the link is updated.
    const timespec times[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, png.c_str(), times, 0), 0);
    EXPECT_TRUE(qv::isModifiedLink(link));
    EXPECT_EQ(qv::updateLink(link), host::kSuccess);
    EXPECT_FALSE(qv::isModifiedLink(link));

    // Embedded first, then removed: still there and still drawn.
    UIDRef embedded = frame;
    // embedLinkForFrame changes its argument to the frame's child, so it gets a copy and frame
    // stays usable below.
    qv::embedLinkForFrame(embedded);
    EXPECT_EQ(embedded, qv::getChildRef(frame));
    fs::remove(png);
    // The bytes are in the document by now, so the file on disk no longer matters to the link's
    // state or to the export.
    EXPECT_FALSE(qv::isMissingLink(link));
    EXPECT_FALSE(qv::isModifiedLink(link));
    EXPECT_EQ(exportedImages("embedded.pdf"), 1);

    // Saved and read back, the bytes stay with the document.
    const std::string saved = (dir / "embedded.qvdoc").string();
    ASSERT_EQ(host::writeDocumentFile(*b->db(), saved), host::kSuccess);
    std::unique_ptr<host::IDataBase> reread;
    ASSERT_EQ(host::readDocumentFile(saved, {}, reread), host::kSuccess);
    const auto* copy = reread->instantiate<host::ILink>(link.GetUID());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsEmbedded());

    // Relinked to a file that then goes: missing.
    const std::string other = pngCopy("other.png");
    EXPECT_EQ(qv::updateFrameWithFile(frame, Text(other)), host::kSuccess);
    EXPECT_EQ(qv::pathForFrame(frame, false), other);
    fs::remove(other);
    // Had the link stayed embedded, the loss of the file would go unnoticed as above; relinking
    // therefore ends the embedding.
    EXPECT_TRUE(qv::isMissingLink(link));
    EXPECT_EQ(qv::updateLinkWithFile(link, Text(other)), host::kFailure);
    EXPECT_EQ(qv::updateLinkWithFile(UIDRef::gNull, host::IDFile(png)), host::kFailure);

    // Deleted: the content stays and draws nothing.
    EXPECT_EQ(qv::deleteLink(link), host::kSuccess);
    EXPECT_EQ(qv::linkForFrame(frame), UIDRef::gNull);
    EXPECT_NE(qv::getChildRef(frame), UIDRef::gNull);
    EXPECT_EQ(qv::pathForFrame(frame, false), std::nullopt);
    EXPECT_EQ(exportedImages("deleted.pdf"), 0);
}

TEST_F(FrameLibraryTest, ObjectStylesByName) {
    b->pages(1).objectStyle("Boxed").graphicFrame({0, 0, 10, 10});
    const UIDRef item = b->last();
    host::IWorkspace* ws = b->db()->document()->workspace();
    const host::UID style = ws->FindStyleByName(host::StyleKind::kObject, u"Boxed");
    // A reference into the style itself, so the fill and weight set next become part of Boxed. The
    // stroke colour is left unset, which the last check relies on.
    auto& a = b->db()->instantiate<host::IStyle>(style)->attributes();
    a.frameFill = ws->FindSwatchByName(u"Black");
    a.frameStrokeWeight = 3;

    EXPECT_EQ(qv::applyObjectStyle(item, std::nullopt), host::kFailure);
    EXPECT_EQ(qv::applyObjectStyle(item, Text("Missing")), host::kFailure);
    EXPECT_TRUE(logged("####\tmissing object style: Missing"));
    const host::UID strokeBefore = attrs(item).stroke;
    EXPECT_EQ(qv::applyObjectStyle(b->db(), item.GetUID(), Text("Boxed")), host::kSuccess);
    EXPECT_EQ(b->db()->instantiate<host::ISplineItem>(item.GetUID())->GetObjectStyle(), style);
    EXPECT_EQ(qv::fillColorNameForFrame(item), "Black");
    EXPECT_EQ(attrs(item).strokeWeight, 3);
    EXPECT_EQ(attrs(item).stroke, strokeBefore); // the style sets no stroke
}

TEST_F(FrameLibraryTest, CreateRectangleOnASpreadLayer) {
    b->pages(2).layer("Art");
    const UIDRef layer = b->spreadLayer(0, "Art");
    // The spread layer becomes the parent of the new item. kNoGraphicAttributes leaves it without
    // a stroke, hence the width of 0 below.
    const UIDRef made = qv::createRectangle(layer, {10, 10, 60, 40},
                                            host::INewPageItemCmdData::kNoGraphicAttributes);
    ASSERT_NE(made, UIDRef::gNull);
    EXPECT_EQ(qv::boundsForFrame(made, false), (PMRect{10, 10, 60, 40}));
    EXPECT_EQ(qv::spreadLayerUIDForFrame(made), layer.GetUID());
    EXPECT_EQ(qv::getStrokeWidth(made), 0);
    EXPECT_EQ(qv::createRectangle(UIDRef::gNull, {0, 0, 1, 1},
                                  host::INewPageItemCmdData::kDefaultGraphicAttributes),
              UIDRef::gNull);
}

} // namespace

namespace {

using host::UIDRef;

class ClipboardTest : public PageItemTest {};

TEST_F(ClipboardTest, CutThenPasteIntoAnotherDocumentBringsTextAndLabels) {
    b->pages(1)
        .textFrame({10, 10, 200, 40}, u"first line\rsecond line\rthird line\r")
        .label("Quorvane", u"<Quorvane><frameNum>3</frameNum></Quorvane>")
        .textFrame({10, 100, 200, 130})
        .thread();
    const UIDRef second = b->last();
    const host::UIDList before = qv::frameListForStory(qv::storyForFrame(second));
    ASSERT_EQ(before.size(), 2u);
    const UIDRef first = before.GetRef(0);

    // Cuts the first of two threaded frames; the whole story's text goes with it, as the paste
    // below shows.
    EXPECT_EQ(qv::cutFrame(first), host::kSuccess);
    EXPECT_EQ(b->db()->instantiate(first.GetUID()), nullptr);

    // Built after the cut, so it is in front when pasteFrame picks its target, and the scrap has
    // to outlive the change of document.
    host::testing::DocBuilder other(true); // now the front document
    other.pages(1);
    EXPECT_EQ(qv::pasteFrame(), host::kSuccess);
    const host::ISelectionManager* selection = host::activeSelection();
    ASSERT_NE(selection, nullptr);
    ASSERT_EQ(selection->layoutSelection().size(), 1u);
    const UIDRef pasted = selection->layoutSelection().GetRef(0);
    EXPECT_EQ(pasted.GetDataBase(), other.db());
    EXPECT_EQ(qv::boundsForFrame(pasted, false), (host::PMRect{10, 10, 200, 40}));
    EXPECT_EQ(plat::toUtf8(other.db()->instantiate(pasted.GetUID())->GetLabel("Quorvane")),
              "<Quorvane><frameNum>3</frameNum></Quorvane>");
    const UIDRef story = qv::storyForFrame(pasted);
    ASSERT_NE(story, UIDRef::gNull);
    EXPECT_EQ(other.db()->instantiate<host::ITextModel>(story.GetUID())->text(),
              u"first line\rsecond line\rthird line\r");
    // In the new document the story has the pasted frame alone; the thread to the second frame is
    // not brought along.
    EXPECT_EQ(qv::frameListForStory(story), host::UIDList(pasted));
    // The scrap stays for another paste.
    EXPECT_EQ(qv::pasteFrame(), host::kSuccess);
}

TEST_F(ClipboardTest, AnItemThatCannotBecomeTheSelectionIsNotCut) {
    b->pages(1).graphicFrame({0, 0, 10, 10}).graphicFrame({20, 0, 30, 10});
    const UIDRef selected = b->items().GetRef(0);
    qv::selectFrame(selected, false);
    host::testing::DocBuilder hidden(false); // no window
    hidden.pages(1).graphicFrame({0, 0, 10, 10});
    // cutFrame works through the selection. The hidden document has no window, so its frame cannot
    // be selected, and cutting whatever was selected before would remove a frame of b. The result
    // is still kSuccess, so it does not tell whether anything was cut.
    EXPECT_EQ(qv::cutFrame(hidden.last()), host::kSuccess);
    EXPECT_NE(hidden.db()->instantiate(hidden.last().GetUID()), nullptr);
    EXPECT_NE(b->db()->instantiate(selected.GetUID()), nullptr);
    EXPECT_EQ(host::activeSelection()->layoutSelection(), host::UIDList(selected));
    EXPECT_EQ(qv::pasteFrame(), host::kSuccess); // nothing on the scrap
    EXPECT_EQ(host::activeSelection()->layoutSelection(), host::UIDList(selected));
}

} // namespace
