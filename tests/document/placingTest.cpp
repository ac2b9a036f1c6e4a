/*
 * Exercises importing pictures, placing them in frames, loading the place gun, deleting items,
 * setting text wrap, logging an item's class, and saving and importing snippets. The fixture
 * supplies a document with one page and a layer called "Art", and tests compare return codes, the
 * items on that layer and the captured log. Log text accumulates in a shared string, so tests that
 * need one call's output clear it just before that call. The snippet tests write files into the
 * test directory and read them back into a second document or into the same one, checking both
 * what arrives and that refused input changes nothing.
 */
#include "document/placing.h"

#include "PageItemFixture.h"
#include "document/MyDoc.h"
#include "document/MyFrame.h"
#include "document/layers.h"
#include "host/Application.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/ISplineItem.h"
#include "host/ISpreadLayer.h"
#include "host/ITextModel.h"
#include "host/documentDump.h"
#include "host/documentFile.h"
#include "host/testing/faults.h"
#include "platform/ui/Driver.h"

#include <fstream>
#include <sstream>

namespace {

using host::UIDList;
using host::UIDRef;
namespace fs = std::filesystem;

class PlacingTest : public LoggedPageItemTest {
protected:
    // The page and its "Art" layer are added once the base set-up has run; artLayer() and art()
    // look that layer up by name on the first spread.
    void SetUp() override {
        LoggedPageItemTest::SetUp();
        b->pages(1).layer("Art");
    }
    UIDRef artLayer() const { return b->spreadLayer(0, "Art"); }
    host::ISpreadLayer* art() const {
        return b->db()->instantiate<host::ISpreadLayer>(artLayer().GetUID());
    }
    // Binary mode keeps the bytes exactly as given, and the unnamed stream closes the file before
    // the function returns, so it can be imported at once.
    static void write(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // A file that can't be opened gives an empty string, not an error.
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

// Both import functions create an item without putting it on a page. They report failure through
// their own return type: an invalid UID from one, a null reference from the other.
TEST_F(PlacingTest, ImportsMakeUnplacedItems) {
    const std::string png = pngCopy();
    const host::UID item = qv::importFile(b->db(), png);
    ASSERT_NE(item, host::kInvalidUID);
    EXPECT_EQ(b->db()->GetClass(item), host::kClass::kImageItem);
    EXPECT_EQ(qv::importFile(b->db(), (dir / "missing.png").string()), host::kInvalidUID);
    EXPECT_EQ(qv::importFile(nullptr, png), host::kInvalidUID);

    const UIDRef gunned = qv::importFileWithPlaceGun(b->db(), png);
    ASSERT_NE(gunned, UIDRef::gNull);
    // The gun holds exactly the new item, under the same reference the call returned.
    EXPECT_EQ(host::GetApplication().placeGun(), UIDList(gunned));
    EXPECT_EQ(qv::importFileWithPlaceGun(b->db(), std::nullopt), UIDRef::gNull);
}

TEST_F(PlacingTest, PlacePictureIntoARectangle) {
    const std::string png = pngCopy();
    host::PMRect rect{10, 20, 110, 220};
    UIDRef layer = artLayer();
    const UIDRef placed = qv::placePicture(layer, png, rect, false);
    ASSERT_NE(placed, UIDRef::gNull);
    // The rectangle's corners (10, 20) and (110, 220) span the new frame.
    const host::PMRect bounds = qv::MyFrame(placed).getRect();
    EXPECT_EQ(bounds.left, 10);
    EXPECT_EQ(bounds.top, 20);
    EXPECT_EQ(bounds.right, 110);
    EXPECT_EQ(bounds.bottom, 220);
    // The last entry of the layer's list is the topmost item, so a placed picture lands above what
    // was there.
    EXPECT_EQ(qv::getPageItems(layer)->uids().back(), placed.GetUID());
    EXPECT_TRUE(qv::MyFrame(placed).isGraphicFrame());

    // Fitted, the frame takes the picture's own size.
    const UIDRef fitted = qv::placePicture(layer, png, rect, true);
    ASSERT_NE(fitted, UIDRef::gNull);
    // The frame's child is the picture itself, so comparing the two widths checks the fit without
    // knowing the picture's dimensions.
    const host::PMRect content = qv::MyFrame(qv::MyFrame(fitted).getChild()).getRect();
    EXPECT_EQ(qv::MyFrame(fitted).getRect().Width(), content.Width());

    // A valid reference to something other than a spread layer is refused in the same way as a
    // null one.
    UIDRef notALayer = b->doc();
    EXPECT_EQ(qv::placePicture(notALayer, png, rect, false), UIDRef::gNull);
    UIDRef none = UIDRef::gNull;
    EXPECT_EQ(qv::placePicture(none, png, rect, false), UIDRef::gNull);
}

TEST_F(PlacingTest, PlacePictureChecksThePathFirst) {
    host::WorkspacePrefs* prefs = host::GetApplication().workspacePrefs();
    // The values 4 and 7 differ from the 1 and 3 that placing a PDF sets, so an unwanted write
    // shows up. The missing file must leave them alone, because its path is rejected before the
    // preferences are touched.
    prefs->pdfPlacePage = 4;
    prefs->pdfPlaceMode = 7;
    host::K2Vector<host::PMPoint> at = {{0, 0}};
    EXPECT_EQ(qv::placePicture(art(), (dir / "missing.pdf").string(), at, false), UIDRef::gNull);
    EXPECT_EQ(prefs->pdfPlacePage, 4);
    EXPECT_EQ(prefs->pdfPlaceMode, 7);

    // A PDF path sets the first page and mode 3 before importing, and leaves them so.
    write(dir / "broken.pdf", "not a pdf");
    EXPECT_EQ(qv::placePicture(art(), (dir / "broken.pdf").string(), at, false), UIDRef::gNull);
    EXPECT_EQ(prefs->pdfPlacePage, 1);
    EXPECT_EQ(prefs->pdfPlaceMode, 3);
    // The caller gets just a null reference; the error code itself appears in the log.
    EXPECT_NE(logged_.find("\t####\terr = 3"), std::string::npos);
    // The failed import must not leave an empty frame behind on the layer.
    EXPECT_TRUE(qv::getPageItems(artLayer())->empty());

    qv::setPDFPlaceMode(2);
    EXPECT_EQ(prefs->pdfPlaceMode, 2);
    host::testing::faults().noWorkspacePrefs = true;
    qv::setPDFPlaceMode(5); // nothing to set, and no crash
}

TEST_F(PlacingTest, PlaceGunAndDelete) {
    b->textFrame({0, 0, 50, 50}, u"a").textFrame({60, 0, 110, 50}, u"b");
    UIDList items = b->items();
    EXPECT_EQ(qv::loadPlaceGun(items), 0);
    EXPECT_NE(logged_.find("loadPlaceGun: 2"), std::string::npos);
    EXPECT_EQ(host::GetApplication().placeGun(), items);
    // Loading replaces what the gun held: two items before this call, one after it.
    EXPECT_EQ(qv::loadPlaceGun(b->db(), items[0]), 0);
    EXPECT_EQ(host::GetApplication().placeGun(), UIDList(items.GetRef(0)));
    EXPECT_EQ(qv::loadPlaceGun(nullptr, 5), 0);

    // Beeps are counted relative to a starting value, so earlier ones don't matter.
    const auto beeps = [] { return plat::Driver::current().transcript().beepCount(); };
    const auto before = beeps();
    // Makes the host refuse the delete command. Both frames then stay and one beep is heard; the
    // later successful delete adds none, so the count remains at before + 1.
    host::testing::faults().failCommand[host::kCmd::kDeletePageItems] = host::kFailure;
    qv::deletePageItems(items);
    EXPECT_EQ(qv::getPageItems(artLayer())->size(), 2u);
    EXPECT_EQ(beeps(), before + 1);
    host::testing::faults().failCommand.clear();
    qv::deletePageItems(items);
    EXPECT_TRUE(qv::getPageItems(artLayer())->empty());
    EXPECT_EQ(beeps(), before + 1);
}

// The margins 1, 2, 3, 4 are left, top, right, bottom, while the host stores top, left, bottom,
// right, hence 2, 1, 4, 3. Four different values make any swap visible.
TEST_F(PlacingTest, TextWrapTakesMarginsInTheHostsOrder) {
    b->graphicFrame({0, 0, 50, 50});
    UIDRef item = b->last();
    host::PMRect margins{1, 2, 3, 4}; // left, top, right, bottom
    EXPECT_EQ(qv::setTextWrap(item, host::IStandOff::kBoundingBox, &margins), host::kSuccess);
    // A reference to the item's own wrap settings, so the checks after the next call see its
    // changes without fetching them again.
    const auto& wrap = b->db()->instantiate<host::ISplineItem>(item.GetUID())->textWrap();
    EXPECT_EQ(wrap.mode, host::IStandOff::kBoundingBox);
    EXPECT_EQ(wrap.offsets, (std::array<host::PMReal, 4>{2, 1, 4, 3}));

    // Null margins change the mode alone and leave the stored offsets as they were.
    EXPECT_EQ(qv::setTextWrap(item, host::IStandOff::kNone, nullptr), host::kSuccess);
    EXPECT_EQ(wrap.mode, host::IStandOff::kNone);
    EXPECT_EQ(wrap.offsets, (std::array<host::PMReal, 4>{2, 1, 4, 3}));

    host::PMRect negative{-1, 0, 0, 0};
    EXPECT_EQ(qv::setTextWrap(item, host::IStandOff::kAutoContour, &negative), host::kOutOfRange);
    // Holds the document's reference, which is not an item that can have a wrap.
    UIDRef page = b->doc();
    EXPECT_EQ(qv::setTextWrap(page, host::IStandOff::kBoundingBox, nullptr), host::kInvalidItem);
}

// Text and graphic frames share one class, so the part after the slash is what tells them apart.
// In these rows the spline item is logged by name and the other classes by number, and a spread
// layer has nothing after the slash.
TEST_F(PlacingTest, GetBossNamesClassAndKind) {
    b->textFrame({0, 0, 50, 50}, u"t");
    UIDRef text = b->last();
    b->graphicFrame({0, 60, 50, 110});
    UIDRef graphic = b->last();
    b->emptyFrame({60, 0, 90, 30}).emptyFrame({60, 40, 90, 70}).group(2);
    UIDRef group = b->last();
    UIDRef layer = artLayer();
    const struct {
        const char* label;
        UIDRef item;
        host::ClassID classID;
        const char* line;
    } rows[] = {
        {"text frame", text, host::kClass::kSplineItem, "kSplineItemBoss/Text"},
        {"graphic frame", graphic, host::kClass::kSplineItem, "kSplineItemBoss/Graphic"},
        {"group", group, host::kClass::kGroup, "1012/Group"},
        {"spread layer", layer, host::kClass::kSpreadLayer, "1006/"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // Clearing per row lets the next check show that a call with logging off writes nothing.
        logged_.clear();
        UIDRef item = row.item;
        EXPECT_EQ(qv::getBoss(item, false), row.classID);
        EXPECT_EQ(logged_, "");
        EXPECT_EQ(qv::getBoss(item, true), row.classID);
        EXPECT_NE(logged_.find(row.line), std::string::npos) << logged_;
    }
    // With no item to look up, the class ID is 0 even when logging is on.
    UIDRef none = UIDRef::gNull;
    EXPECT_EQ(qv::getBoss(none, true), 0u);
}

// The given extension is replaced, not extended: "x.txt" is saved as "x.idms". Callers have to
// look for the file under that name.
TEST_F(PlacingTest, SnippetFileTakesTheSnippetExtension) {
    b->textFrame({0, 0, 50, 50}, u"hello");
    UIDList items = b->items();
    host::IDocument* doc = b->db()->document();
    EXPECT_EQ(qv::saveSnippetForFrames(doc, items, (dir / "x.txt").string()), host::kSuccess);
    EXPECT_TRUE(fs::exists(dir / "x.idms"));
    EXPECT_FALSE(fs::exists(dir / "x.txt"));
    EXPECT_NE(read(dir / "x.idms").find("\"qvhost-snippet\""), std::string::npos);

    // No items, or another document's: nothing written.
    UIDList empty(b->db());
    EXPECT_EQ(qv::saveSnippetForFrames(doc, empty, (dir / "y.idms").string()), host::kInvalidItem);
    // These items belong to another database, so the document must refuse them even if their UID
    // numbers happen to exist in its own.
    host::testing::DocBuilder other(false);
    other.pages(1).textFrame({0, 0, 10, 10}, u"o");
    UIDList foreign = other.items();
    EXPECT_EQ(qv::saveSnippetForFrames(doc, foreign, (dir / "y.idms").string()),
              host::kInvalidItem);
    // Missing folders are not created, and the result is a general failure, unlike the
    // invalid-item code for a bad list.
    EXPECT_EQ(qv::saveSnippetForFrames(doc, items, (dir / "no/such/folder/y.idms").string()),
              host::kFailure);
    EXPECT_FALSE(fs::exists(dir / "y.idms"));
}

// Two threaded frames with a tag and an inline picture are saved and imported elsewhere, so the
// copy has to rebuild the thread, the story text, the tag, the anchored item and its link.
TEST_F(PlacingTest, SnippetRoundTripIntoANewDocument) {
    const std::string png = pngCopy();
    b->textFrame({0, 0, 100, 40}, u"First frame of the story")
        .label("Quorvane", u"<Quorvane><frameNum>1</frameNum></Quorvane>");
    b->textFrame({0, 60, 100, 100}, u"").thread();
    b->inlineFrame(3, 20, 20).image(png).label("note", u"inline");
    // Just the two frames are listed. The inline item isn't, and must come along because their
    // story owns it.
    UIDList items(b->db());
    items.Append(b->items()[0]);
    items.Append(b->items()[1]);
    const UIDRef story = b->currentStory();
    const std::u16string text = b->db()->instantiate<host::ITextModel>(story.GetUID())->text();
    host::IDocument* doc = b->db()->document();
    ASSERT_EQ(qv::saveSnippetForFrames(doc, items, (dir / "two.idms").string()), host::kSuccess);

    host::testing::DocBuilder target(false);
    target.pages(1);
    UIDRef into = target.doc();
    const size_t storiesBefore = target.db()->document()->stories().size();
    // Taken before the import, so a UID at or above it was handed out afterwards and can't be an
    // item the target already had.
    const host::UID firstNew = target.db()->GetNextUID();
    logged_.clear();
    ASSERT_EQ(qv::importSnippet(into, (dir / "two.idms").string()), host::kSuccess);
    EXPECT_NE(logged_.find("importSnippet: " + (dir / "two.idms").string()), std::string::npos);

    // The document's active layer on its first spread takes both frames, on top, as one story.
    const qv::MyDoc made(target.doc());
    const auto placed = qv::getPageItems(made.getSpreadLayer("Layer 1"));
    // Two and not three, because the inline picture belongs to the story and is checked through
    // ownedItems() below.
    ASSERT_EQ(placed->size(), 2u);
    const qv::MyFrame first(placed->GetRef(0));
    const qv::MyFrame second(placed->GetRef(1));
    ASSERT_TRUE(first.isTextFrame());
    // Fresh UIDs of the target.
    EXPECT_GE(first.uid(), firstNew);
    EXPECT_GE(second.uid(), firstNew);
    EXPECT_EQ(first.storyRef(), second.storyRef());
    // Two frames add one story, which shows that the thread survived and the text was not split or
    // doubled.
    EXPECT_EQ(target.db()->document()->stories().size(), storiesBefore + 1);
    const auto* copy = target.db()->instantiate<host::ITextModel>(first.storyRef().GetUID());
    EXPECT_EQ(copy->text(), text);
    EXPECT_EQ(first.getTag("Quorvane"), "<Quorvane><frameNum>1</frameNum></Quorvane>");
    // Tops of 0 and 60 match the source frames, so positions are kept.
    EXPECT_EQ(first.getRect().top, 0);
    EXPECT_EQ(second.getRect().top, 60);
    ASSERT_EQ(copy->ownedItems().size(), 1u);
    EXPECT_EQ(target.db()->document()->links().size(), 1u);
}

// The failure codes separate a bad target from a missing file. A document or a spread layer can
// receive a snippet; a null reference or an ordinary page item can't.
TEST_F(PlacingTest, SnippetImportNeedsATargetAndAFile) {
    b->textFrame({0, 0, 50, 50}, u"x");
    UIDList items = b->items();
    ASSERT_EQ(qv::saveSnippetForFrames(b->db()->document(), items, (dir / "s.idms").string()),
              host::kSuccess);
    const std::string snippet = (dir / "s.idms").string();
    UIDRef none = UIDRef::gNull;
    EXPECT_EQ(qv::importSnippet(none, snippet), host::kInvalidItem);
    UIDRef doc = b->doc();
    EXPECT_EQ(qv::importSnippet(doc, (dir / "missing.idms").string()), host::kFileNotFound);
    UIDRef frame = b->last();
    EXPECT_EQ(qv::importSnippet(frame, snippet), host::kInvalidItem);
    // A spread layer takes the items on top.
    UIDRef layer = artLayer();
    EXPECT_EQ(qv::importSnippet(layer, snippet), host::kSuccess);
    EXPECT_EQ(qv::getPageItems(layer)->size(), 2u);
    // The topmost item must be the new copy, not the frame the snippet was made from.
    EXPECT_NE(qv::getPageItems(layer)->uids().back(), frame.GetUID());
}

// Each damaged file has to be refused with the same code and leave the target's dump unchanged, so
// nothing may be added before the contents have been accepted.
TEST_F(PlacingTest, DamagedSnippetsAddNothing) {
    b->textFrame({0, 0, 50, 50}, u"Hello").label("k", u"v");
    UIDList items = b->items();
    ASSERT_EQ(qv::saveSnippetForFrames(b->db()->document(), items, (dir / "good.idms").string()),
              host::kSuccess);
    const std::string good = read(dir / "good.idms");
    // Edits a copy of the good snippet. An empty result means the text to replace was not found,
    // which the loop reports as a failure.
    const auto replaced = [&good](const std::string& from, const std::string& to) {
        std::string s = good;
        const size_t at = s.find(from);
        return at == std::string::npos ? std::string() : s.replace(at, from.size(), to);
    };
    // The 1000 brackets are balanced, so the nesting depth is put to the parser without any
    // truncation.
    std::string deep = "{\"format\":\"qvhost-snippet\",\"version\":1,\"x\":";
    deep += std::string(1000, '[') + std::string(1000, ']') + "}";
    const std::string document = host::documentFileText(*b->db());

    const struct {
        const char* label;
        std::string bytes;
    } rows[] = {
        {"truncated", good.substr(0, good.size() / 2)},
        {"wrong kind", replaced("\"qvhost-snippet\"", "\"qvhost-other\"")},
        {"a document", document},
        {"empty", ""},
        {"depth 1000", deep},
    };
    host::testing::DocBuilder target(false);
    target.pages(1).textFrame({0, 0, 10, 10}, u"keep");
    // The text dump stands for the whole document state, and the frame "keep" gives it content
    // that a partial import could disturb.
    const std::string before = host::dump(target.db());
    UIDRef into = target.doc();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        // Without this check, a row whose edit had no effect would be written as an empty file and
        // pass for the wrong reason.
        if (row.bytes.empty() && std::string(row.label) != "empty") {
            ADD_FAILURE() << "fixture edit found nothing to change";
            continue;
        }
        write(dir / "bad.idms", row.bytes);
        logged_.clear();
        EXPECT_EQ(qv::importSnippet(into, (dir / "bad.idms").string()), host::kBadFileFormat);
        EXPECT_NE(logged_.find("\t####\terr: 3"), std::string::npos);
        EXPECT_EQ(host::dump(target.db()), before);
    }
}

} // namespace
