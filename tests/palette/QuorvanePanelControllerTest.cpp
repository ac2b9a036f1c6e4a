/*
 * Runs the palette as a user and the host would: the menu command opens and closes it, its timer
 * loads the front document's data source, and preferences carry its state over to the next start.
 * Most tests store a path, sheet or mode in the document, open the palette and move the virtual
 * clock by 0.3 seconds, which is enough for a tick; only then do the column table and the pop-ups
 * show anything. The global sPanelController exists while the palette is open and is null
 * otherwise, so the tests read both it and the window. Nibs, preferences and data files are the
 * test's own, in its temporary directory.
 */
#include "palette/QuorvanePanelController.h"

#include "PaletteFixture.h"

#include "document/dataNode.h"
#include "host/ActionStateList.h"
#include "host/ISelectionManager.h"
#include "palette/MyAction.h"
#include "palette/plugInIDs.h"
#include "platform/core/Workspace.h"
#include "platform/script/WorkbookApplication.h"
#include "platform/ui/Button.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <chrono>

namespace {

using qv::QuorvanePanelController;
using qv::sPanelController;

class PanelControllerTest : public PaletteFixture {
protected:
    // The menu's state of the palette command, as the host asks before showing the menu.
    int16_t menuState() {
        // The second action is there as a witness: its state of 7 must come back untouched. The
        // palette's own state starts at 0 and has to be set by the call, to 1 while it is closed
        // and to 3, with the check mark, while it is open.
        host::ActionStateList list;
        list.AddAction(qv::kShowPaletteAction, 0);
        list.AddAction(qv::kAboutAction, 7);
        action.UpdateActionStates(nullptr, &list, {}, nullptr);
        EXPECT_EQ(list.GetNthActionState(1), 7) << "other actions keep their states";
        return list.GetNthActionState(0);
    }
    // Works as a toggle, so calling it twice opens the palette and closes it again.
    void menuCommand() { action.DoAction(nullptr, qv::kShowPaletteAction, {}, nullptr); }

    // Needs an open palette: neither the window nor the result of the cast is checked before it is
    // used.
    plat::TableView& table() {
        return *dynamic_cast<plat::TableView*>(
            palette()->contentView()->viewWithIdentifier("columns"));
    }
    plat::PopUpButton& popup(const char* identifier) {
        return *dynamic_cast<plat::PopUpButton*>(
            palette()->contentView()->viewWithIdentifier(identifier));
    }
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        for (long r = 0; r < table().numberOfRows(); ++r) {
            out.push_back(table().cellText(0, r));
        }
        return out;
    }
    // A document in a front window with two frames.
    host::UIDRef document() {
        // Replaces a document made earlier in the same test, and puts item 0, the text frame, and
        // item 1, the graphic frame, in the order the tests index them.
        builder.emplace(true);
        builder->pages(1).textFrame({0, 0, 100, 100}, u"Dear").graphicFrame({0, 200, 100, 300});
        return builder->doc();
    }
    void select(const host::UIDRef& item) {
        host::ISelectionManager* selection = host::activeSelection();
        ASSERT_NE(selection, nullptr);
        selection->DeselectAll();
        ASSERT_EQ(selection->Select(host::UIDList(item), 0, 0), host::kSuccess);
    }

    qv::MyAction action{nullptr};
    // Can be written during construction because the base class and its temporary directory are
    // complete before the members of this class are initialized.
    const std::string csv = writeFile("people.csv", "Name;City;Zip\nAnn;Rome;1\nBob;Oslo;2\n");
};

TEST_F(PanelControllerTest, StartUpOpensThePaletteOnlyWhenItWasOpenAtQuit) {
    // Only a 1 in the lowest byte opens the palette. 257 is 0x101, whose lowest byte is 1, so it
    // opens; 2 does not, although it is not zero either.
    const struct {
        const char* label;
        std::optional<long> visible;
        bool opens;
    } cases[] = {
        {"no \"visible\"", std::nullopt, false},
        {"visible 0", 0, false},
        {"visible 1", 1, true},
        {"visible 2", 2, false},
        {"visible 257: one as a byte", 257, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The cases share one set of preferences, so the value of the case before has to go;
        // otherwise the first case alone would be a true test of a missing entry.
        qv::gPrefs->removeKey("visible");
        if (c.visible) {
            qv::gPrefs->setIntegerForKey("visible", *c.visible, 0);
        }
        qv::setupPanelController();
        EXPECT_EQ(sPanelController != nullptr, c.opens);
        EXPECT_EQ(palette() != nullptr, c.opens);
        EXPECT_EQ(menuState(), c.opens ? 3 : 1);
        // An opened palette is closed again, because the next case expects to find no controller
        // unless its own value opens one.
        if (sPanelController) {
            sPanelController->setShuttingDown(true);
            sPanelController->hide();
        }
    }
}

TEST_F(PanelControllerTest, TheMenuCommandShowsAndHidesWithTheCheckMark) {
    EXPECT_EQ(menuState(), 1);
    menuCommand();
    ASSERT_NE(palette(), nullptr);
    EXPECT_TRUE(sPanelController->visible());
    EXPECT_EQ(palette()->title(), "Panel") << "no string table: the key";
    EXPECT_TRUE(palette()->isFloatingPanel());
    EXPECT_EQ(palette()->delegate(), sPanelController.get());
    EXPECT_EQ(table().doubleAction(), "doTableView:");
    EXPECT_EQ(table().target(), sPanelController.get());
    // The single timer drives the palette's ticks. It has to disappear with the palette, or ticks
    // would go on for a window that is gone.
    EXPECT_EQ(plat::RunLoop::main().timerCount(), 1u);
    EXPECT_EQ(menuState(), 3);

    menuCommand();
    EXPECT_EQ(palette(), nullptr);
    EXPECT_EQ(sPanelController, nullptr);
    EXPECT_EQ(plat::RunLoop::main().timerCount(), 0u);
    EXPECT_EQ(menuState(), 1);
}

TEST_F(PanelControllerTest, AHandClosedPaletteStaysClosedAQuitOneReopensWhereItWas) {
    menuCommand();
    ASSERT_NE(palette(), nullptr);
    EXPECT_EQ(palette()->frame().origin, (plat::Point{400, 400})) << "first opening";
    palette()->setFrameOrigin({120, 80});
    // Closing by hand records "0" and the position in the preferences in memory only; the check of
    // the file below shows that nothing has been written yet.
    ASSERT_TRUE(palette()->performClose());
    EXPECT_EQ(pref("visible"), "0");
    EXPECT_EQ(pref("pos"), "{120, 80}");
    EXPECT_EQ(sPanelController, nullptr);
    EXPECT_EQ(prefsFileEntry("visible"), std::nullopt) << "a close writes no file";

    menuCommand();
    ASSERT_NE(palette(), nullptr);
    EXPECT_EQ(palette()->frame().origin, (plat::Point{120, 80}));
    palette()->setFrameOrigin({30, 40});
    // Quitting with the palette open is the opposite case: "1" is stored and the file is written,
    // together with the position of that moment.
    QuorvanePanelController::Class::shutDown();
    EXPECT_EQ(palette(), nullptr);
    EXPECT_EQ(sPanelController, nullptr);
    EXPECT_EQ(prefsFileEntry("visible"), "1");
    EXPECT_EQ(prefsFileEntry("pos"), "{30, 40}");

    // The next start.
    qv::gPrefs->setupWithPath(prefsPath);
    qv::setupPanelController();
    ASSERT_NE(palette(), nullptr);
    EXPECT_EQ(palette()->frame().origin, (plat::Point{30, 40}));
}

TEST_F(PanelControllerTest, BothFormsOfThePositionRead) {
    const struct {
        const char* label;
        std::optional<std::string> pos;
        plat::Point origin;
    } cases[] = {
        {"braces", "{120, 80}", {120, 80}},
        {"blank", "120 80", {120, 80}},
        {"none", std::nullopt, {400, 400}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Removed first, since an earlier case would otherwise supply the position that the case
        // without one must not find. That case then falls back to 400, 400.
        qv::gPrefs->removeKey("pos");
        if (c.pos) {
            qv::gPrefs->setStringForKey("pos", *c.pos, 0);
        }
        menuCommand();
        ASSERT_NE(palette(), nullptr);
        EXPECT_EQ(palette()->frame().origin, c.origin);
        menuCommand();
    }
}

TEST_F(PanelControllerTest, APanelNibThatDoesNotLoadShowsTheAlertAndNothingElse) {
    std::filesystem::remove(bundleDir / "Resources" / "Panel.nib");
    // Announced before the command, as the driver has to know the answer when the alert comes up.
    // The title is the bare key with its %@ because there is no string table.
    driver->expectAlert(plat::AlertButton::kFirst, "Error loading nib: %@");
    menuCommand();
    EXPECT_EQ(palette(), nullptr);
    EXPECT_EQ(sPanelController, nullptr);
    EXPECT_EQ(plat::RunLoop::main().timerCount(), 0u);
    // The failed opening leaves no trace in the preferences, so the next start does not try to
    // open the palette on its own.
    EXPECT_EQ(pref("visible"), std::nullopt);
    EXPECT_EQ(menuState(), 1);
}

TEST_F(PanelControllerTest, AnUnregisteredWindowClassIsALoadError) {
    qv::QuorvanePanel::unregisterNibClass();
    driver->expectAlert(plat::AlertButton::kFirst, "Error loading nib: %@");
    menuCommand();
    EXPECT_EQ(palette(), nullptr);
    EXPECT_EQ(sPanelController, nullptr);
    ASSERT_EQ(driver->transcript().alerts().size(), 1u);
    // The nib itself is present here, so the alert's second text has to name the class that could
    // not be found.
    EXPECT_NE(driver->transcript().alerts()[0].informativeText.find("QuorvanePanel"),
              std::string::npos);
}

TEST_F(PanelControllerTest, ALateReleaseOfAClosedControllerLeavesTheNewOne) {
    menuCommand();
    // Keeps the first controller alive past its closing, so that its destructor runs at
    // old.reset(), when the second one is already in place. That destructor must not clear the
    // global. Being alive also makes the comparison below sound, as the new controller cannot get
    // the same address.
    std::shared_ptr<QuorvanePanelController> old = sPanelController;
    menuCommand();
    EXPECT_EQ(sPanelController, nullptr);
    menuCommand();
    ASSERT_NE(sPanelController, nullptr);
    EXPECT_NE(sPanelController, old);
    old.reset();
    ASSERT_NE(sPanelController, nullptr);
    EXPECT_NE(palette(), nullptr);
}

TEST_F(PanelControllerTest, OneTickLoadsTheFrontDocumentsTable) {
    const host::UIDRef doc = document();
    // As a chosen file is stored: the path and an empty sheet.
    qv::setDataPathForDoc(doc, csv);
    qv::setSheetForDoc(doc, std::string());
    menuCommand();
    EXPECT_TRUE(rows().empty()) << "nothing before the first tick";
    auto* preview =
        dynamic_cast<plat::Button*>(palette()->contentView()->viewWithIdentifier("preview"));
    ASSERT_NE(preview, nullptr);
    // Switched on by hand against the document's state, so that the 0 found afterwards proves that
    // the tick has written the button.
    preview->setState(1);
    runFor(0.3);
    EXPECT_EQ(preview->state(), 0) << "the document holds no preview";
    EXPECT_EQ(rows(), (std::vector<std::string>{"Name", "City", "Zip"}));
    ASSERT_FALSE(popup("path").itemTitles().empty());
    EXPECT_EQ(popup("path").itemTitles().front(), "people.csv");
    EXPECT_EQ(popup("path").indexOfSelectedItem(), 0);
    EXPECT_EQ(popup("sheet").numberOfItems(), 0);
    EXPECT_EQ(sPanelController->frontDoc(), doc);

    // Another item in the same document: read again, but the same table stays.
    const auto table = sPanelController->tabData();
    select(builder->items().GetRef(1));
    runFor(0.3);
    EXPECT_EQ(sPanelController->selectedFrame(), builder->items().GetRef(1));
    EXPECT_EQ(sPanelController->tabData(), table);
}

TEST_F(PanelControllerTest, ATouchedDataFileReloadsTheRows) {
    const host::UIDRef doc = document();
    qv::setDataPathForDoc(doc, csv);
    menuCommand();
    runFor(0.3);
    ASSERT_EQ(rows().size(), 3u);
    writeFile("people.csv", "Name;City;Zip;Phone\nAnn;Rome;1;5\n");
    // Two writes in quick succession can carry the same file time, and the virtual clock does not
    // touch file times. Moving the time on by five seconds makes the change certain to be seen.
    std::filesystem::last_write_time(csv, std::filesystem::last_write_time(csv) +
                                              std::chrono::seconds(5));
    runFor(0.3);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Name", "City", "Zip", "Phone"}));
}

TEST_F(PanelControllerTest, NoDocumentGivesAnEmptyPaletteAndNoAlert) {
    menuCommand();
    runFor(1.0);
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(popup("path").numberOfItems(), 0);
    EXPECT_EQ(sPanelController->tabData(), nullptr);
    EXPECT_TRUE(driver->transcript().alerts().empty());

    // A document that comes to the front is read at the next tick; closing it empties again.
    const host::UIDRef doc = document();
    qv::setDataPathForDoc(doc, csv);
    runFor(0.3);
    EXPECT_EQ(rows().size(), 3u);
    // The document goes first, then the host is reset so that none is in front. The plug-in
    // manager is set once more because the palette stays open and the test goes on.
    builder.reset();
    host::testing::resetHost();
    host::GetApplication().setPlugInManager(&manager);
    runFor(0.3);
    EXPECT_TRUE(rows().empty());
}

TEST_F(PanelControllerTest, TicksGoOnInAModalRunAndStopAtClose) {
    const host::UIDRef doc = document();
    qv::setDataPathForDoc(doc, csv);
    menuCommand();
    auto dialog = std::make_shared<plat::Panel>();
    auto stop = std::make_shared<plat::Button>();
    stop->setTag(1);
    stop->setAction("stopModal:");
    stop->setTarget(&plat::Application::shared());
    dialog->contentView()->addSubview(stop);
    // Queued before the modal run starts, since that call does not return until the click reaches
    // the button with tag 1 and its action stops the run. The wait of 0.6 seconds leaves time for
    // ticks inside the run.
    driver->wait(0.6).click(plat::ControlRef(1));
    plat::Application::shared().runModalForWindow(*dialog);
    EXPECT_EQ(rows().size(), 3u) << "the palette's ticks ran inside the modal run";

    // Closed: the same controller, kept here, gets no more ticks.
    const auto closed = sPanelController;
    const auto table = closed->tabData();
    menuCommand();
    EXPECT_EQ(plat::RunLoop::main().timerCount(), 0u);
    // A new source and a forgotten front document are what would make a tick load another table.
    // The table staying the same over a whole second shows that no tick reached the closed
    // controller.
    qv::setDataPathForDoc(doc, writeFile("other.csv", "A\n1\n"));
    closed->setFrontDoc(host::UIDRef::gNull);
    runFor(1.0);
    EXPECT_EQ(closed->tabData(), table);
}

TEST_F(PanelControllerTest, TextFrameModeLoadsTheSelectedFramesSource) {
    const host::UIDRef doc = document();
    const host::UIDRef frame = builder->items().GetRef(0);
    qv::setModeForDoc(doc, 1);
    // The document gets a source of its own as a decoy: with mode 1 and no frame selected, the
    // rows must stay empty and not fall back to "DocColumn".
    qv::setDataPathForDoc(doc, writeFile("doc.csv", "DocColumn\nx\n"));
    qv::setDataPathForFrame(frame, csv);
    menuCommand();
    runFor(0.3);
    EXPECT_EQ(sPanelController->mode(), 1);
    EXPECT_EQ(popup("mode").indexOfSelectedItem(), 1);
    EXPECT_TRUE(rows().empty()) << "no frame selected: no source";

    select(frame);
    runFor(0.3);
    EXPECT_EQ(rows(), (std::vector<std::string>{"Name", "City", "Zip"}));
    EXPECT_EQ(qv::sheetForFrame(frame), "") << "a delimited file has no sheet to correct";

    // Back to document mode: the document's own source.
    qv::setModeForDoc(doc, 0);
    // Forgetting the front document makes the next tick treat it as newly arrived and read its
    // mode and source again.
    sPanelController->setFrontDoc(host::UIDRef::gNull);
    runFor(0.3);
    EXPECT_EQ(rows(), (std::vector<std::string>{"DocColumn"}));
}

// The sheet a workbook really opened with is stored where the source came from: the
// document's in document mode, the frame's in text-frame mode (the document's stays).
TEST_F(PanelControllerTest, AStoredSheetThatDiffersIsCorrectedAfterOneTick) {
    // Has to be in place before the first tick opens the workbook.
    plat::WorkbookApplication::install(plat::Workspace::shared());
    const std::string book = (dir / "staff.xlsx").string();
    std::filesystem::copy_file(
        std::filesystem::path(QV_SOURCE_DIR) / "tests/datasource/fixtures/staff.xlsx", book);
    const host::UIDRef doc = document();
    const host::UIDRef frame = builder->items().GetRef(0);
    qv::setDataPathForDoc(doc, book);
    // The workbook has no sheet of this name, so it opens with its first, "Info", and that name
    // replaces the stored one.
    qv::setSheetForDoc(doc, std::string("Nope"));
    menuCommand();
    runFor(0.3);
    EXPECT_EQ(qv::sheetForDoc(doc), "Info");
    EXPECT_EQ(popup("sheet").itemTitles(), (std::vector<std::string>{"Info", "Staff"}));
    EXPECT_EQ(popup("sheet").indexOfSelectedItem(), 0);

    // "Staff" does exist and differs from what the frame will be corrected to. A correction
    // written to the document by mistake would therefore turn it into "Info".
    qv::setSheetForDoc(doc, std::string("Staff"));
    qv::setModeForDoc(doc, 1);
    qv::setDataPathForFrame(frame, book);
    qv::setSheetForFrame(frame, std::string("Missing"));
    select(frame);
    runFor(0.3);
    EXPECT_EQ(qv::sheetForFrame(frame), "Info");
    EXPECT_EQ(qv::sheetForDoc(doc), "Staff") << "document mode's choice stays";
    const auto table = sPanelController->tabData();
    // Both selections are made before the clock moves, so the tick finds the frame selected again.
    // Its stored sheet now agrees with the loaded table, and the same table object must remain.
    select(builder->items().GetRef(1));
    select(frame);
    runFor(0.3);
    EXPECT_EQ(sPanelController->tabData(), table) << "a corrected frame does not reload";
}

TEST_F(PanelControllerTest, TheColumnTableListsColumnsOnly) {
    const host::UIDRef doc = document();
    qv::setDataPathForDoc(doc, csv);
    menuCommand();
    runFor(0.3);
    // With three columns, rows 0 to 2 give names and the row right behind them the separator "-";
    // anything outside has no text. The row count of 3 below keeps that separator from being
    // listed.
    const struct {
        long row;
        std::optional<std::string> text;
    } cases[] = {{-1, std::nullopt}, {0, "Name"}, {2, "Zip"}, {3, "-"}, {4, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(sPanelController->placeHolderForRow(c.row), c.text);
    }
    EXPECT_EQ(sPanelController->numberOfRows(table()), 3) << "no rules: no separator row";
}

} // namespace
