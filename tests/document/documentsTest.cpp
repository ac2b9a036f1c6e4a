/*
 * Drives a document's life through the free functions on references and through MyDoc: counting,
 * saving copies, opening, closing and page geometry. DocBuilder makes the documents in a host that
 * is reset before and after each test, and files go to a temporary folder. Many checks put both
 * interfaces on the same case because they differ, for instance in when an existing file is
 * removed. The remaining ones fix what null references, bad indexes and closed documents return.
 */
#include "document/documents.h"
#include "document/MyCommandSequence.h"
#include "document/MyDoc.h"
#include "document/enumerations.h"
#include "document/pageItems.h"
#include "document/pagesAndSpreads.h"
#include "host/Application.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IPage.h"
#include "host/UndoHistory.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

using host::UIDRef;
namespace fs = std::filesystem;
namespace ht = host::testing;

// Opened in binary and read byte by byte, so blanks and line ends come through unchanged. A
// missing file gives an empty string, so a test that needs the file to be gone asks exists()
// instead.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class DocumentsTest : public ::testing::Test {
protected:
    void SetUp() override { ht::resetHost(); }
    void TearDown() override { ht::resetHost(); }
    fs::path dir = qvtest::makeTempDir("docs");
};

TEST_F(DocumentsTest, CountsOfTheFrontDocument) {
    // With no document open, the null reference has no front document to fall back on and counts 0
    // pages.
    EXPECT_EQ(qv::pageCntForDoc(UIDRef::gNull), 0);
    EXPECT_EQ(qv::MyDoc::frontDoc(false), nullptr);
    const qv::MyDoc none(static_cast<host::IDocument*>(nullptr));
    EXPECT_EQ(none.doc(), nullptr);
    ht::DocBuilder b(true);
    b.pages(3);
    EXPECT_EQ(qv::pageCntForDoc(UIDRef::gNull), 3);
    // Unlike the page count, the spread count doesn't fall back to the front document for a null
    // reference, so callers must pass one.
    EXPECT_EQ(qv::spreadCntForDoc(UIDRef::gNull), 0);
    EXPECT_EQ(qv::spreadCntForDoc(b.doc()), 3);
    // A document that was never saved has no path.
    EXPECT_EQ(qv::pathForDoc(b.doc()), std::nullopt);
}

TEST_F(DocumentsTest, CopiesAndTheFileAtThePath) {
    ht::DocBuilder b(true);
    b.pages(2);
    const std::string out = (dir / "out.qvdoc").string();
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // file is read again.
    std::ofstream(out) << "keep";

    // A reference that is no document.
    EXPECT_EQ(qv::saveCopyAs(b.spread(0), out), -1);
    EXPECT_EQ(slurp(out), "keep");

    // Refused: the file stays, 0 although an earlier command left a code.
    ht::faults().refuseSaveCopy = true;
    host::SetGlobalErrorCode(host::kFailure);
    // The result is 0 although no copy was written, so this return value alone doesn't prove that
    // a file was made.
    EXPECT_EQ(qv::saveCopyAs(b.doc(), out), 0);
    EXPECT_EQ(slurp(out), "keep");

    // The MyDoc form removes first, also when refused.
    qv::MyDoc doc(b.doc());
    EXPECT_EQ(doc.saveACopy(out), 0);
    EXPECT_FALSE(fs::exists(out));
    // The refusal would otherwise still apply to the copies below, which have to succeed.
    ht::faults().refuseSaveCopy = false;

    // A folder at the path stays.
    const fs::path folder = dir / "folder.qvdoc";
    fs::create_directory(folder);
    EXPECT_EQ(qv::saveCopyAs(b.doc(), folder.string()), host::kFileWriteErr);
    EXPECT_EQ(doc.saveACopy(folder.string()), host::kFileWriteErr);
    EXPECT_TRUE(fs::is_directory(folder));

    EXPECT_EQ(qv::saveCopyAs(b.doc(), out), 0);
    const UIDRef copy = qv::openDoc2(out, false);
    ASSERT_NE(copy, UIDRef::gNull);
    EXPECT_EQ(qv::spreadCntForDoc(copy), 2);
    // The path is compared in canonical form, since a temporary folder may be reached through a
    // symbolic link.
    EXPECT_EQ(qv::pathForDoc(copy), fs::weakly_canonical(out).string());
    EXPECT_TRUE(qv::docIsOpen(qv::pathForDoc(copy)));
    EXPECT_FALSE(qv::docIsOpen(std::nullopt));

    // closeDoc2 with deleteFile removes a saved document's file.
    qv::closeDoc2(copy, true);
    EXPECT_FALSE(fs::exists(out));
    // and nothing for a new one.
    const auto before = qv::getNumberOfDocs();
    qv::closeDoc2(b.doc(), true);
    EXPECT_EQ(qv::getNumberOfDocs(), before - 1);
}

TEST_F(DocumentsTest, OpenByPathAndAMyDocOutlivingItsDocument) {
    const std::string path = (dir / "Letter.qvdoc").string();
    {
        ht::DocBuilder b(false);
        b.pages(2);
        ASSERT_EQ(qv::saveDocAs(b.doc(), path), 0);
        qv::closeDoc2(b.doc(), false);
    }
    EXPECT_EQ(qv::MyDoc::docWithPath((dir / "missing.qvdoc").string(), 0), nullptr);
    EXPECT_EQ(qv::openDoc1((dir / "missing.qvdoc").string()), UIDRef::gNull);
    const auto doc = qv::MyDoc::docWithPath(path, 0);
    ASSERT_NE(doc, nullptr);
    // With false the name comes without its extension, and getPath(true) gives the folder without
    // the file name.
    EXPECT_EQ(doc->getName(false), "Letter");
    EXPECT_EQ(doc->getPath(true), dir.string());
    EXPECT_EQ(doc->getNumSpreads(), 2);
    EXPECT_EQ(qv::frontDocRef(), doc->ref());
    EXPECT_TRUE(qv::makeDocActive(doc->ref()));

    // A copy refers to the same document but doesn't keep it open. After the close it answers with
    // null, 0 or an empty list and doesn't reach the old document.
    const qv::MyDoc copy = *doc;
    doc->close();
    EXPECT_EQ(copy.doc(), nullptr);
    EXPECT_EQ(copy.getNumPages(), 0);
    EXPECT_TRUE(copy.pageRange(1, 2).empty());
    EXPECT_EQ(copy.getSpreadRef(0), UIDRef::gNull);

    // closeDocIfOpen removes a file, never a folder.
    const fs::path folder = dir / "folder.qvdoc";
    fs::create_directory(folder);
    qv::closeDocIfOpen(folder.string(), true);
    EXPECT_TRUE(fs::is_directory(folder));
    // The document was already closed above, and the file is removed all the same: deleting
    // doesn't depend on the document being open.
    qv::closeDocIfOpen(path, true);
    EXPECT_FALSE(fs::exists(path));
    qv::closeDocIfOpen(std::nullopt, true);
}

TEST_F(DocumentsTest, OneHistoryStepForACommandSequence) {
    ht::DocBuilder b(true);
    b.pages(1).graphicFrame({0, 0, 10, 10}).graphicFrame({20, 0, 30, 10});
    const auto& steps = host::GetApplication().history().steps();
    const size_t before = steps.size();
    {
        // The sequence ends with this block, when seq is destroyed, so the history can be checked
        // only after it.
        qv::MyCommandSequence seq(nullptr);
        qv::setFramePrinting(b.items().GetRef(0), false);
        qv::setFramePrinting(b.items().GetRef(1), false);
        qv::setFramePrinting(b.items().GetRef(0), true);
    }
    ASSERT_EQ(steps.size(), before + 1);
    // Each call counts as a command of its own, even the third, which changes the first frame
    // again.
    EXPECT_EQ(steps.back().commandCount, 3);
}

TEST_F(DocumentsTest, PagesAndSpreads) {
    ht::DocBuilder b(true);
    b.pages(5);
    auto* doc = b.db()->document();
    struct Row {
        const char* label;
        int index;
        host::UID expected;
    };
    const auto pages = doc->pages();
    // Index -1 means the last page, and an index at or above the count of 5 gives UID 0.
    for (const Row& row : {Row{"last", -1, pages[4]}, Row{"first", 0, pages[0]},
                           Row{"at the count", 5, 0}, Row{"beyond", 7, 0}}) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(qv::pageUIDForDoc(doc, row.index), row.expected);
    }
    const qv::MyDoc myDoc(b.doc());
    // Page numbers here start at 1 and include both ends, so 2 to 3 gives pages[1] and pages[2].
    // Bounds beyond the document are clamped, and a reversed range is empty.
    EXPECT_EQ(myDoc.pageRange(0, 99).size(), 5u);
    EXPECT_TRUE(myDoc.pageRange(4, 2).empty());
    EXPECT_EQ(myDoc.pageRange(2, 3).uids(), (std::vector<host::UID>{pages[1], pages[2]}));

    auto* page = b.db()->instantiate<host::IPage>(pages[0]);
    page->SetBounds({0, 0, 612, 792});
    page->SetMargins({36, 36, 36, 36});
    page->SetColumns({36, 290, 302, 576});
    const host::PMRect inner = qv::pageRectForDocWithoutMargins(b.doc(), 0);
    const host::PMRect outer = qv::pageRectForDoc(doc, 0, false);
    EXPECT_EQ(inner.left - outer.left, 36);
    // The margins come off both sides: 612 - 72 = 540 in width and 792 - 72 = 720 in height.
    EXPECT_EQ(inner.Width(), 540);
    EXPECT_EQ(inner.Height(), 720);
    // The results are the right edges of the two columns, 290 and 576, and not their widths, which
    // would be 254 and 274.
    EXPECT_EQ(qv::getColWidthsForPage(b.db(), pages[0]), (std::vector<float>{290, 576}));
    EXPECT_EQ(qv::pageRectForDocWithoutMargins(UIDRef::gNull, 0).Width(), 0);

    UIDRef spread;
    // Starts at a value that is no valid position, so the 0 below shows that the call filled it
    // in.
    int inSpread = -1;
    // This index starts at 0, unlike the numbers of pageRange. Each page has a spread of its own
    // here, so page 3 lies in spread 3 at position 0.
    EXPECT_EQ(myDoc.getPageRef(3, &spread, &inSpread).GetUID(), pages[3]);
    EXPECT_EQ(spread, b.spread(3));
    EXPECT_EQ(inSpread, 0);
    EXPECT_EQ(qv::spreadNumForSpread(spread), 3);
    int count = 0;
    EXPECT_GT(myDoc.getSpreadBounds(1, &count).Width(), 0);
    EXPECT_EQ(count, 1);
}

} // namespace
