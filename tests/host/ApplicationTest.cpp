/*
 * Drives the application object through creating, saving, opening and closing documents, and
 * checks what it reports afterwards. Documents come from documentCommands() or from a DocBuilder,
 * and files go into a temporary folder made by the test that needs them. The outcome of a save is
 * read from the global error code, so each check follows its save directly. Switches in
 * ht::faults() bring about refusals and write errors on demand.
 */
#include "host/Application.h"

#include "HostFixture.h"
#include "host/CmdUtils.h"
#include "host/IDocument.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"
#include "support/TestEnvironment.h"

#include <filesystem>

namespace {

using namespace host;
namespace ht = host::testing;

class ApplicationTest : public HostTest {
protected:
    Application& app = GetApplication();
};

TEST_F(ApplicationTest, DocumentsWithoutAWindowAreNeverFront) {
    UIDRef a;
    UIDRef b;
    ASSERT_EQ(app.documentCommands().New(a), kSuccess);
    ASSERT_EQ(app.documentCommands().New(b), kSuccess);
    EXPECT_EQ(app.documents(), (std::vector<IDataBase*>{a.GetDataBase(), b.GetDataBase()}));
    EXPECT_EQ(app.frontDocument(), nullptr);
    EXPECT_EQ(app.frontDocRef(), UIDRef::gNull);
    // Default names number the documents in creation order. Expecting fixed numbers here and in
    // the save tests needs the numbering to start again for each test.
    EXPECT_EQ(b.GetDataBase()->document()->GetName().utf8(), "Untitled-2");

    // The first window is opened by command and the second by a direct call; both must put their
    // document in front.
    auto open = createCommand(kCmd::kOpenLayoutWindow);
    open->SetItemList(UIDList(a));
    ASSERT_EQ(CmdUtils::ProcessCommand(open.get()), kSuccess);
    EXPECT_EQ(app.frontDocRef(), a);
    Window* second = app.openWindow(b);
    EXPECT_EQ(app.frontDocRef(), b);
    app.windowsOf(a).front()->view().BringToFront();
    EXPECT_EQ(app.frontDocRef(), a);
    second->view().SetZoom(2);
    EXPECT_EQ(second->view().GetXScale(), 2);
    // Closing windows is not closing the document: a loses the front but is still listed at the
    // end of the test.
    app.closeWindows(a);
    EXPECT_EQ(app.frontDocRef(), b);
    ASSERT_EQ(app.documentCommands().Close(b), kSuccess);
    // Document a is still open here but has no window, so nothing is in front.
    EXPECT_EQ(app.frontDocRef(), UIDRef::gNull);
    EXPECT_EQ(app.documents(), (std::vector<IDataBase*>{a.GetDataBase()}));
    // The window command was processed, yet it leaves no step in the history.
    EXPECT_TRUE(app.history().steps().empty());
}

TEST_F(ApplicationTest, SaveAsThenOpenGivesTheOpenDocument) {
    const auto dir = qvtest::makeTempDir("app");
    const IDFile file((dir / "Letter.qvd").string());
    ht::DocBuilder b(false);
    DocFileHandler* handler = app.docFileHandler(b.doc());
    ASSERT_NE(handler, nullptr);
    // Save needs a file to write to, which a new document lacks; SaveAs supplies it, and CanSave
    // then turns true.
    EXPECT_FALSE(handler->CanSave(b.doc()));
    EXPECT_TRUE(handler->CanSaveAs(b.doc()));
    handler->SaveAs(b.doc(), &file, K2::kFullUI);
    ASSERT_EQ(GetGlobalErrorCode(), kSuccess);
    EXPECT_EQ(b.db()->document()->GetName().utf8(), "Letter.qvd");
    EXPECT_EQ(b.db()->GetSysFile(), file);
    EXPECT_TRUE(handler->CanSave(b.doc()));

    UIDRef again;
    ASSERT_EQ(app.documentCommands().Open(again, file, K2::kSuppressUI, 0, 0, true), kSuccess);
    // Opening a file that is already open hands back the document in memory instead of reading a
    // second one, so the count stays at 1.
    EXPECT_EQ(again, b.doc());
    EXPECT_EQ(app.documents().size(), 1u);
    EXPECT_EQ(app.frontDocRef(), b.doc());

    // Through the open-file command as well.
    auto cmd = createCommand(kCmd::kOpenFile);
    ASSERT_NE(cmd->openFileData(), nullptr);
    cmd->openFileData()->Set(file, K2::kSuppressUI, 0, 1, 1);
    ASSERT_EQ(CmdUtils::ProcessCommand(cmd.get()), kSuccess);
    // The command returns the opened document through its item list.
    EXPECT_EQ(cmd->GetItemList().GetRef(0), b.doc());
}

TEST_F(ApplicationTest, SaveACopyLeavesTheDocumentAsItIs) {
    const auto dir = qvtest::makeTempDir("copy");
    const IDFile copy((dir / "copy.qvd").string());
    ht::DocBuilder b;
    b.graphicFrame({0, 0, 10, 10});
    // Marked as modified first, so the check below can tell that saving a copy does not clear the
    // flag.
    b.db()->SetModified(true);
    DocFileHandler* handler = app.docFileHandler(b.doc());
    handler->SaveACopy(b.doc(), &copy, K2::kFullUI);
    ASSERT_EQ(GetGlobalErrorCode(), kSuccess);
    EXPECT_TRUE(std::filesystem::exists(copy.path()));
    EXPECT_TRUE(b.db()->GetSysFile().empty());
    EXPECT_TRUE(b.db()->IsModified());
    EXPECT_EQ(b.db()->document()->GetName().utf8(), "Untitled-1");

    UIDRef opened;
    ASSERT_EQ(app.documentCommands().Open(opened, copy, K2::kSuppressUI, 0, 0, false), kSuccess);
    // The copy's path belongs to no open document, because SaveACopy did not attach it to the
    // source. Opening it therefore gives a separate database.
    EXPECT_NE(opened.GetDataBase(), b.db());
    EXPECT_EQ(opened.GetDataBase()->document()->GetName().utf8(), "copy.qvd");
    // Opened without a window: the builder's document stays in front.
    EXPECT_EQ(app.frontDocRef(), b.doc());
    EXPECT_EQ(app.documents().size(), 2u);
}

TEST_F(ApplicationTest, RefusedAndFailedSavesReportThroughTheGlobalErrorCode) {
    const auto dir = qvtest::makeTempDir("refuse");
    const IDFile file((dir / "doc.qvd").string());
    ht::DocBuilder b;
    DocFileHandler* handler = app.docFileHandler(b.doc());
    ht::faults().refuseSaveCopy = true;
    EXPECT_FALSE(handler->CanSaveACopy(b.doc()));
    ht::faults().failFileWrite = true;
    handler->SaveAs(b.doc(), &file, K2::kFullUI);
    EXPECT_EQ(GetGlobalErrorCode(), kFileWriteErr);
    // A failed SaveAs must leave the document with its old name and no file, and leave neither the
    // target nor a .tmp file on disk.
    EXPECT_TRUE(b.db()->GetSysFile().empty());
    EXPECT_EQ(b.db()->document()->GetName().utf8(), "Untitled-1");
    EXPECT_FALSE(std::filesystem::exists(file.path()));
    EXPECT_FALSE(std::filesystem::exists(file.path() + ".tmp"));
    // The test does not create the folder "no", so this path cannot be written even with the write
    // fault switched off.
    const IDFile missingFolder((dir / "no" / "doc.qvd").string());
    ht::faults().failFileWrite = false;
    handler->SaveACopy(b.doc(), &missingFolder, K2::kFullUI);
    EXPECT_EQ(GetGlobalErrorCode(), kFileWriteErr);
    EXPECT_EQ(app.docFileHandler(UIDRef::gNull), nullptr);
}

TEST_F(ApplicationTest, OpeningMissingOrForeignFilesFails) {
    const auto dir = qvtest::makeTempDir("open");
    qvtest::writeFile(dir / "notes.txt", "hello");
    UIDRef out;
    EXPECT_EQ(app.documentCommands().Open(out, IDFile((dir / "none.qvd").string())), kFileNotFound);
    EXPECT_EQ(app.documentCommands().Open(out, IDFile((dir / "notes.txt").string())),
              kBadFileFormat);
    // A folder exists but is not a document, so it gives the format error and not kFileNotFound.
    EXPECT_EQ(app.documentCommands().Open(out, IDFile(dir.string())), kBadFileFormat);
    // Failed opens leave the caller's reference untouched and add nothing to the document list.
    EXPECT_EQ(out, UIDRef::gNull);
    EXPECT_TRUE(app.documents().empty());
}

TEST_F(ApplicationTest, InvalidationsAreCountedPerDocument) {
    ht::DocBuilder b;
    app.invalidateViews(b.doc());
    app.invalidateViews(b.doc());
    // Repeated invalidations add up and are not merged: two calls count as 2. A null database
    // simply counts as 0.
    EXPECT_EQ(app.invalidationCount(b.db()), 2);
    EXPECT_EQ(app.invalidationCount(nullptr), 0);
    ASSERT_NE(app.workspacePrefs(), nullptr);
    EXPECT_EQ(app.workspacePrefs()->printStyles.front(), u"kPrSt_DefaultName");
    ht::faults().noWorkspacePrefs = true;
    EXPECT_EQ(app.workspacePrefs(), nullptr);
}

} // namespace
