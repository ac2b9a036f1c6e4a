/*
 * Exercises the way of an outside file into a document: import makes an item with a link, placing
 * puts that item into a graphic frame, and fitting scales one to the other. The tests work on real
 * files in a temporary folder and check both the returned codes and what is left in the database.
 * Later tests change, replace or remove the files after import to see how links and repeated
 * imports notice. The last two cover relative link paths in a saved document and the file URLs
 * that import takes.
 */
#include "host/placeUtils.h"

#include "HostFixture.h"
#include "helpers/testFiles.h"
#include "host/Application.h"
#include "host/CmdUtils.h"
#include "host/Command.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IGraphicItem.h"
#include "host/ILink.h"
#include "host/ISplineItem.h"
#include "host/documentFile.h"
#include "host/pageItemUtils.h"
#include "host/testing/DocBuilder.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace {

using namespace host;
namespace ht = host::testing;
namespace fs = std::filesystem;

class PlaceUtilsTest : public HostTest {
protected:
    // Imports into the builder's document; the item, or 0 with the error in `err`.
    UID import(const fs::path& file, ErrorCode* err = nullptr) {
        auto cmd = createCommand(kCmd::kImport);
        cmd->importData()->Set(b->db(), URIFromIDFile(IDFile(file.string())));
        const ErrorCode e = CmdUtils::ProcessCommand(cmd.get());
        if (err != nullptr) {
            *err = e;
        }
        // The item list is read after success alone; a failed command yields kInvalidUID, which
        // the error tests compare against.
        return e == kSuccess ? cmd->GetItemList()[0] : kInvalidUID;
    }
    // Looks at the first child, which for a graphic frame is its placed content; an empty frame
    // gives kInvalidUID.
    UID frameChild(const UIDRef& frame) const {
        return b->db()->instantiate(frame.GetUID())->hierarchy()->GetChildUID(0);
    }

    void SetUp() override {
        HostTest::SetUp();
        b = std::make_unique<ht::DocBuilder>();
    }

    fs::path dir = qvtest::makeTempDir("place");
    std::unique_ptr<ht::DocBuilder> b;
};

TEST_F(PlaceUtilsTest, APDFPlacesThePageToPlaceClampedToItsPages) {
    const fs::path pdf = hosttest::writePDF(dir);
    // The test PDF's pages differ in size, so the native bounds prove which page was really placed
    // and not just which number was stored. With three pages, a preference of 5 ends at page 3 and
    // 0 at page 1.
    const struct {
        const char* label;
        int32_t pageToPlace;
        int32_t placed;
        PMReal width, height;
    } cases[] = {{"page 2", 2, 2, 300, 400},
                 {"beyond the end", 5, 3, 612, 792},
                 {"below 1", 0, 1, 200, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The page is passed through an application preference, so it has to be set before the
        // import runs.
        GetApplication().workspacePrefs()->pdfPlacePage = c.pageToPlace;
        const UID item = import(pdf);
        const auto* g = b->db()->instantiate<IGraphicItem>(item);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetClass(), kClass::kPlacedPDFItem);
        EXPECT_EQ(g->GetPDFPage(), c.placed);
        EXPECT_EQ(g->GetNativeBounds(), (PMRect{0, 0, c.width, c.height}));
        // The preference stays as it was set.
        EXPECT_EQ(GetApplication().workspacePrefs()->pdfPlacePage, c.pageToPlace);
    }
}

TEST_F(PlaceUtilsTest, ImportMakesAnUnparentedItemWithItsLink) {
    const fs::path png = hosttest::writePNG(dir, "pic ä.png");
    const UID item = import(png);
    const auto* g = b->db()->instantiate<IGraphicItem>(item);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetClass(), kClass::kImageItem);
    EXPECT_EQ(g->hierarchy()->GetParentUID(), kInvalidUID);
    EXPECT_EQ(g->GetNativeBounds(), (PMRect{0, 0, 4, 3}));
    const auto* link = b->db()->instantiate<ILink>(g->GetLinkUID());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->GetResourcePath(), png.string());
    // Item and link refer to each other, and the document's link query finds the link although the
    // item has no parent yet.
    EXPECT_EQ(link->GetItemUID(), item);
    EXPECT_EQ(queryLinks(b->doc()).uids(), std::vector<UID>{link->GetUID()});
}

TEST_F(PlaceUtilsTest, APlacedPNGFittedFillsItsFrame) {
    b->graphicFrame({10, 20, 110, 70});
    const UIDRef frame = b->last();
    const UID item = import(hosttest::writePNG(dir));
    ASSERT_EQ(PlaceItemInGraphicFrame(b->db(), item, frame.GetUID()), kSuccess);
    EXPECT_EQ(frameChild(frame), item);
    // Placed at native size at the frame's top-left.
    EXPECT_EQ(pathBounds(UIDRef(b->db(), item)), (PMRect{10, 20, 14, 23}));
    // Content to frame ignores proportions: the 4 x 3 image is stretched to 100 x 50, about 25
    // times across and 16.7 times down.
    ASSERT_EQ(fitContentToFrame(UIDRef(b->db(), item)), kSuccess);
    EXPECT_EQ(pathBounds(UIDRef(b->db(), item)), (PMRect{10, 20, 110, 70}));
}

TEST_F(PlaceUtilsTest, TheFiveFittings) {
    // A 4 x 3 image in a 40 x 60 frame at (0, 0).
    const struct {
        const char* label;
        FitKind kind;
        // Rectangles read left, top, right, bottom. Proportional fitting takes the smaller of 40/4
        // = 10 and 60/3 = 20, giving 40 x 30 with 15 left free above and below. Filling takes 20,
        // giving 80 x 60 that overhangs by 20 on the left and right. Centring keeps 4 x 3 and puts
        // it at (40 - 4) / 2 = 18 and (60 - 3) / 2 = 28.5.
        PMRect content;
        PMRect frame;
    } cases[] = {
        {"content to frame", FitKind::kContentToFrame, {0, 0, 40, 60}, {0, 0, 40, 60}},
        {"proportionally", FitKind::kContentProportionally, {0, 15, 40, 45}, {0, 0, 40, 60}},
        {"fill proportionally", FitKind::kFillProportionally, {-20, 0, 60, 60}, {0, 0, 40, 60}},
        {"centre", FitKind::kCenterContent, {18, 28.5, 22, 31.5}, {0, 0, 40, 60}},
        {"frame to content", FitKind::kFrameToContent, {0, 0, 4, 3}, {0, 0, 4, 3}},
    };
    const fs::path png = hosttest::writePNG(dir);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A new frame and import for each case, because a fitting changes the content or the frame
        // and would spoil the next case's start.
        b->graphicFrame({0, 0, 40, 60});
        const UIDRef frame = b->last();
        const UID item = import(png);
        ASSERT_EQ(PlaceItemInGraphicFrame(b->db(), item, frame.GetUID()), kSuccess);
        // Asked of the frame, not the content.
        ASSERT_EQ(fitContent(frame, c.kind), kSuccess);
        EXPECT_EQ(pathBounds(UIDRef(b->db(), item)), c.content);
        // Frame to content is the one case where the frame itself moves, shrinking to the image's
        // 4 x 3.
        EXPECT_EQ(pathBounds(frame), c.frame);
    }
}

TEST_F(PlaceUtilsTest, FittingAnEmptyFrameIsAnError) {
    b->graphicFrame({0, 0, 40, 60});
    EXPECT_EQ(fitContentToFrame(b->last()), kInvalidItem);
    // A null reference gets the same code as an empty frame instead of being followed.
    EXPECT_EQ(fitFrameToContent(UIDRef::gNull), kInvalidItem);
}

TEST_F(PlaceUtilsTest, AMissingOrUnreadableFileGivesAnErrorAndLeavesTheFrameEmpty) {
    b->graphicFrame({0, 0, 40, 60});
    const UIDRef frame = b->last();
    qvtest::writeFile(dir / "note.png", "plain text, not an image");
    qvtest::writeFile(dir / "broken.pdf", "%PDF-1.4\nthis is no PDF");
    const struct {
        const char* label;
        fs::path file;
        ErrorCode err;
    } cases[] = {{"missing", dir / "nothing.png", kFileNotFound},
                 {"text named png", dir / "note.png", kBadFileFormat},
                 {"damaged PDF", dir / "broken.pdf", kBadFileFormat},
                 {"a folder", dir, kBadFileFormat}};
    // Counted after the frame exists and before the first import, so an item or link left behind
    // by a failed import shows up as a higher count.
    const size_t objects = b->db()->objectCount();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ErrorCode err = kSuccess;
        EXPECT_EQ(import(c.file, &err), kInvalidUID);
        EXPECT_EQ(err, c.err);
        EXPECT_EQ(frameChild(frame), kInvalidUID);
        EXPECT_EQ(b->db()->objectCount(), objects);
        EXPECT_TRUE(queryLinks(b->doc()).empty());
    }
    ErrorCode err = kSuccess;
    // This call also creates a frame when it succeeds, so the object count is compared once more:
    // a missing file must not leave an empty frame on the layer.
    EXPECT_TRUE(importAndPlace(b->spreadLayer(0, "Layer 1"), IDFile((dir / "none.jpg").string()),
                               {{5, 5}}, false, err) == UIDRef::gNull);
    EXPECT_EQ(err, kFileNotFound);
    EXPECT_EQ(b->db()->objectCount(), objects);
}

// An image is decoded once while its file stays the same; any change to it is read again.
TEST_F(PlaceUtilsTest, AnImageImportedAgainIsReadAgainWhenItsFileChanged) {
    const fs::path jpeg = hosttest::writeJPEG(dir, 40, 20);
    const auto boundsOf = [&](UID item) {
        const auto* g = b->db()->instantiate<IGraphicItem>(item);
        // A failed import becomes an empty rectangle, which shows as a mismatch in the comparison
        // instead of a null pointer being followed.
        return g == nullptr ? PMRect{} : g->GetNativeBounds();
    };
    // Native bounds come out at half the pixel size for these JPEGs: 40 x 20 pixels give 20 x 10,
    // and the later 80 x 20 gives 40 x 10.
    EXPECT_EQ(boundsOf(import(jpeg)), (PMRect{0, 0, 20, 10}));
    EXPECT_EQ(boundsOf(import(jpeg)), (PMRect{0, 0, 20, 10})) << "the same file again";

    // The path stays the same and the picture doubles in width, so a decoded image remembered by
    // path alone would still report 20 x 10.
    hosttest::writeJPEG(dir, 80, 20);
    EXPECT_EQ(boundsOf(import(jpeg)), (PMRect{0, 0, 40, 10})) << "rewritten in place";

    // Another file of the same size and modification time put in its place: only the file's
    // identity tells it apart, and it is no JPEG.
    struct stat st {};
    ASSERT_EQ(::stat(jpeg.c_str(), &st), 0);
    const fs::path other = dir / "other.jpg";
    std::string damaged = "\xFF\xD8\xFF";
    damaged.resize(static_cast<std::size_t>(st.st_size), 'x');
    qvtest::writeFile(other, damaged);
    // Times are copied after the write, which would otherwise set fresh ones. The rename then
    // carries the file over with its size, modification time and inode, leaving the inode as the
    // difference that must trigger a new read.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, other.c_str(), times, 0), 0);
    fs::rename(other, jpeg);
    ErrorCode err = kSuccess;
    EXPECT_EQ(import(jpeg, &err), kInvalidUID) << "replaced by a damaged file";
    EXPECT_EQ(err, kBadFileFormat);
}

TEST_F(PlaceUtilsTest, PlacingReplacesTheContentAndItsLink) {
    b->graphicFrame({0, 0, 40, 60});
    const UIDRef frame = b->last();
    const fs::path png = hosttest::writePNG(dir);
    const UID first = import(png);
    ASSERT_EQ(PlaceItemInGraphicFrame(b->db(), first, frame.GetUID()), kSuccess);
    const UID second = import(hosttest::writeJPEG(dir, 8, 6));
    ASSERT_EQ(PlaceItemInGraphicFrame(b->db(), second, frame.GetUID()), kSuccess);
    EXPECT_EQ(b->db()->instantiate(frame.GetUID())->hierarchy()->children(),
              std::vector<UID>{second});
    // The replaced item is deleted and not merely detached, and its link goes with it. A UID kept
    // from before a replacement therefore resolves to null.
    EXPECT_EQ(b->db()->instantiate(first), nullptr);
    EXPECT_EQ(queryLinks(b->doc()).size(), 1u);
    // Placed content can go into no text frame, and a placed item is not placed again.
    b->textFrame({0, 100, 40, 160}, u"x");
    const UID third = import(png);
    EXPECT_EQ(PlaceItemInGraphicFrame(b->db(), third, b->last().GetUID()), kInvalidItem);
    EXPECT_EQ(PlaceItemInGraphicFrame(b->db(), second, frame.GetUID()), kInvalidItem);
}

TEST_F(PlaceUtilsTest, ImportAndPlaceMakesAFrame) {
    const fs::path png = hosttest::writePNG(dir);
    const UIDRef layer = b->spreadLayer(0, "Layer 1");
    // Starts as a failure so that the success checked below must have been written by the call.
    ErrorCode err = kFailure;
    // A single point gives the frame's top-left corner, and the size comes from the image: 4 x 3
    // at (10, 10).
    const UIDRef atPoint = importAndPlace(layer, IDFile(png.string()), {{10, 10}}, false, err);
    ASSERT_EQ(err, kSuccess);
    EXPECT_TRUE(isGraphicFrame(atPoint));
    EXPECT_EQ(pathBounds(atPoint), (PMRect{10, 10, 14, 13}));
    // Two points are opposite corners in either order: (100, 100) and (50, 80) become the
    // rectangle from (50, 80) to (100, 100).
    const UIDRef inRect =
        importAndPlace(layer, IDFile(png.string()), {{100, 100}, {50, 80}}, false, err);
    ASSERT_EQ(err, kSuccess);
    EXPECT_EQ(pathBounds(inRect), (PMRect{50, 80, 100, 100}));
    // With the flag set the frame follows its content, so the 50 x 80 rectangle ends up as 4 x 3
    // at its top-left corner.
    const UIDRef fitted =
        importAndPlace(layer, IDFile(png.string()), {{0, 0}, {50, 80}}, true, err);
    ASSERT_EQ(err, kSuccess);
    EXPECT_EQ(pathBounds(fitted), (PMRect{0, 0, 4, 3}));
    // The pages layer takes no items.
    importAndPlace(b->spreadLayer(0, ""), IDFile(png.string()), {{0, 0}}, false, err);
    EXPECT_EQ(err, kInvalidItem);
}

TEST_F(PlaceUtilsTest, LinksTellWhetherTheirFileIsThereAndChanged) {
    const fs::path png = hosttest::writePNG(dir);
    const UID item = import(png);
    const UIDRef link(b->db(), b->db()->instantiate<IGraphicItem>(item)->GetLinkUID());
    // The same link object is asked throughout. Its answers follow the file on disk at the time of
    // asking, so a changed timestamp or a deleted file shows without any update call in between.
    const auto* l = b->db()->instantiate<ILink>(link.GetUID());
    EXPECT_EQ(l->GetResourceState(), ILink::kAvailable);
    EXPECT_EQ(l->GetResourceModificationState(), ILink::kResourceUnmodified);
    // Another time on the file.
    struct timespec times[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, png.c_str(), times, 0), 0);
    EXPECT_EQ(l->GetResourceModificationState(), ILink::kResourceModified);
    // Updating accepts the file as it is now, which is why the state returns to unmodified
    // although the file keeps its odd timestamp.
    ASSERT_EQ(updateLink(link), kSuccess);
    EXPECT_EQ(l->GetResourceModificationState(), ILink::kResourceUnmodified);
    // Relinked to a bigger image, the content takes its size.
    const fs::path jpg = hosttest::writeJPEG(dir, 8, 6);
    ASSERT_EQ(relinkLink(link, IDFile(jpg.string())), kSuccess);
    EXPECT_EQ(l->GetResourcePath(), jpg.string());
    EXPECT_EQ(b->db()->instantiate<IGraphicItem>(item)->GetNativeBounds(), (PMRect{0, 0, 4, 3}));
    fs::remove(jpg);
    EXPECT_EQ(l->GetResourceState(), ILink::kMissing);
    EXPECT_EQ(l->GetResourceModificationState(), ILink::kResourceMissing);
    EXPECT_EQ(updateLink(link), kFileNotFound);
    // An image does not relink to a PDF.
    EXPECT_EQ(relinkLink(link, IDFile(hosttest::writePDF(dir).string())), kBadFileFormat);
}

TEST_F(PlaceUtilsTest, LinksSavedRelativeNameFilesBesideTheDocument) {
    b->graphicFrame({0, 0, 40, 60});
    const UID item = import(hosttest::writePNG(dir));
    ASSERT_EQ(PlaceItemInGraphicFrame(b->db(), item, b->last().GetUID()), kSuccess);
    auto* link =
        b->db()->instantiate<ILink>(b->db()->instantiate<IGraphicItem>(item)->GetLinkUID());
    // A relative path is resolved against the folder of the document when it is opened again, and
    // its dot segments are folded: "images/../image.png" beside sub/doc.qvdoc becomes
    // sub/image.png. No image exists there, so opening must succeed with a missing link target.
    link->SetResourcePath("images/../image.png");
    const fs::path file = dir / "sub" / "doc.qvdoc";
    fs::create_directories(file.parent_path());
    ASSERT_EQ(writeDocumentFile(*b->db(), file.string()), kSuccess);
    UIDRef opened;
    ASSERT_EQ(GetApplication().documentCommands().Open(opened, IDFile(file.string())), kSuccess);
    const UIDList links = queryLinks(opened);
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(opened.GetDataBase()->instantiate<ILink>(links[0])->GetResourcePath(),
              (dir / "sub" / "image.png").string());
}

TEST_F(PlaceUtilsTest, URIsEscapeWhatAPathMayHold) {
    // Escaping works on UTF-8 bytes, so ü turns into the two escapes %C3%BC, while slashes stay as
    // separators. The percent sign must be escaped too, or the way back could not tell a literal
    // one from the start of an escape.
    EXPECT_EQ(URIFromIDFile(IDFile("/a b/ü%.png")), "file:///a%20b/%C3%BC%25.png");
    const auto back = FileUtils::FileURLToSysFile(URIFromIDFile(IDFile("/a b/ü%.png")));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->path(), "/a b/ü%.png");
}

} // namespace
