/*
 * Drives the palette as a user would: a document is built, the palette is opened over it, controls
 * are clicked or the controller's actions called, and the results are read from the table, the
 * pasteboard and the data stored on the document and its frames. Answers to panels, menus and
 * alerts are queued on the driver before the click that brings them up. The palette follows the
 * front document and the selection from its run loop, so a change made behind its back needs a
 * tick before the next click. The first two tests need no palette and check the row and path list
 * functions alone.
 */
#include "palette/paletteCommands.h"

#include "PaletteFixture.h"

#include "document/dataNode.h"
#include "host/IDataBase.h"
#include "host/ISelectionManager.h"
#include "host/ITextModel.h"
#include "host/pageItemUtils.h"
#include "merge/Rule.h"
#include "merge/rules.h"
#include "platform/core/Pasteboard.h"
#include "platform/core/Workspace.h"
#include "platform/core/standardFolders.h"
#include "platform/core/utf.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using qv::sPanelController;
using Names = std::vector<std::string>;

TEST(ColumnTable, RowsAreColumnsThenASeparatorAndTheRules) {
    const struct {
        const char* label;
        Names columns;
        Names rules;
        Names rows;
    } cases[] = {
        {"columns and rules",
         {"Name", "City"},
         {"Salutation", "Region"},
         {"Name", "City", "-", "Salutation", "Region"}},
        {"no rules", {"Name", "City"}, {}, {"Name", "City"}},
        {"rules but no table", {}, {"Salutation"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Two columns and two rules make five rows, since the separator takes one. Without columns
        // the count is 0 even if there are rules.
        const long count = qv::columnTableRowCount(c.columns.size(), c.rules.size());
        Names rows;
        for (long r = 0; r < count; ++r) {
            // A missing row turns into a visible text, so a gap within the count fails the
            // comparison.
            rows.push_back(qv::columnTableRow(c.columns, c.rules, r).value_or("<nil>"));
        }
        EXPECT_EQ(rows, c.rows);
        // The separator's place is counted even where there are no rules, which makes this index
        // lie beyond the last possible row in each case: 5 for the first one, 3 for the second.
        const long pastTheRules = static_cast<long>(c.columns.size() + 1 + c.rules.size());
        EXPECT_EQ(qv::columnTableRow(c.columns, c.rules, -1), std::nullopt);
        EXPECT_EQ(qv::columnTableRow(c.columns, c.rules, pastTheRules), std::nullopt);
        EXPECT_EQ(qv::columnTableRow(c.columns, c.rules, pastTheRules + 5), std::nullopt);
    }
}

TEST(PathList, AFolderGivesItsVisibleEntriesInNaturalOrderAfterTheHeader) {
    const fs::path dir = qvtest::makeTempDir("pathList");
    for (const char* name : {"b10.pdf", "b9.pdf", ".hidden"}) {
        std::ofstream(dir / name) << "x";
    }
    fs::create_directory(dir / "sub");
    const std::string f = dir.string();

    Names paths = qv::collectPathList({f});
    qv::sortPathList(paths);
    // The header is joined like a path, with a return between entries and none at the end. An
    // empty header adds no blank first line. b9 comes before b10 because digits are compared as
    // numbers.
    EXPECT_EQ(qv::joinPathList("ID", paths),
              "ID\r" + f + "/b9.pdf\r" + f + "/b10.pdf\r" + f + "/sub");
    EXPECT_EQ(qv::joinPathList("", paths), f + "/b9.pdf\r" + f + "/b10.pdf\r" + f + "/sub");
    EXPECT_EQ(qv::joinPathList("ID", {}), "ID");

    SCOPED_TRACE("a folder and a file in it, a missing path and a hidden file chosen");
    paths = qv::collectPathList({f, f + "/b9.pdf", f + "/gone.pdf", f + "/.hidden"});
    qv::sortPathList(paths);
    // b9.pdf stays in twice, once through its folder and once by itself: duplicates are kept. The
    // missing path and the hidden file drop out although they were named directly.
    EXPECT_EQ(paths, (Names{f + "/b9.pdf", f + "/b9.pdf", f + "/b10.pdf", f + "/sub"}));
}

// A strict driver that also keeps the last open panel's settings.
class PanelWatcher : public plat::ScriptedDriver {
public:
    struct Seen {
        std::string title;
        std::string prompt;
        std::string directory;
        std::string name;
        Names types;
        bool multiple = false;
        bool folders = false;
        bool disclosed = false;
        bool accessory = false;
    };
    std::optional<Seen> seen;

protected:
    // Notes the settings while the panel is at hand, then leaves the answer to the script, so
    // watching does not change the outcome.
    std::optional<std::vector<std::string>> answerOpenPanel(const plat::OpenPanel& panel) override {
        seen = Seen{panel.title(),
                    panel.prompt(),
                    panel.directory(),
                    panel.nameFieldStringValue(),
                    panel.allowedFileTypes(),
                    panel.allowsMultipleSelection(),
                    panel.canChooseDirectories(),
                    panel.isAccessoryViewDisclosed(),
                    panel.accessoryView() != nullptr};
        return ScriptedDriver::answerOpenPanel(panel);
    }
};

// A text frame, two graphic frames and a line cover the kinds of item the commands tell apart. The
// tests share the order open, choose, select, tick, click, and a command checked for a missing
// step expects an alert instead.
class PaletteCommands : public PaletteFixture {
protected:
    void SetUp() override {
        // The base goes first, because the copying below needs its bundle directory.
        PaletteFixture::SetUp();
        watch->setFailureHandler([this](const std::string& what) { failures.push_back(what); });
        for (const auto& entry :
             fs::directory_iterator(fs::path(QV_SOURCE_DIR) / "resources/nibs")) {
            const fs::path target = bundleDir / "Resources" / entry.path().filename();
            // Nibs that are already in the bundle are kept; copy_file would throw on an existing
            // target.
            if (entry.path().extension() == ".nib" && !fs::exists(target)) {
                fs::copy_file(entry.path(), target);
            }
        }
        // The pasteboard and the workspace are shared by the whole process, so what an earlier
        // test left there is cleared.
        plat::Pasteboard::general()->clearContents();
        plat::Workspace::shared().setOpener({});
        plat::Workspace::shared().clearRequestsForTesting();
    }
    void TearDown() override {
        watch->verifyDone();
        PaletteFixture::TearDown();
    }

    // The palette open over a document with a text frame, two empty graphic frames and a line.
    void open() {
        builder.emplace(true);
        // The order fixes the indices used with item(): 0 is the text frame, 1 and 2 the graphic
        // frames, 3 the line.
        builder->pages(1)
            .textFrame({0, 0, 100, 100}, u"Dear ")
            .graphicFrame({0, 200, 100, 300})
            .graphicFrame({200, 200, 300, 300})
            .lineFrame({0, 400, 100, 410});
        qv::QuorvanePanelController::Class::showOrHide();
        ASSERT_NE(palette(), nullptr);
        // Gives the palette time to notice the document before a test clicks anything.
        tick();
    }
    host::UIDRef doc() const { return builder->doc(); }
    host::UIDRef item(std::size_t i) const { return builder->items().GetRef(i); }
    static void tick() { runFor(0.3); }

    // Keeps the order of the items given, which the numbering of frames depends on. An empty list
    // just clears the selection.
    void select(const std::vector<host::UIDRef>& items) {
        host::ISelectionManager* selection = host::activeSelection();
        ASSERT_NE(selection, nullptr);
        selection->DeselectAll();
        if (items.empty()) {
            return;
        }
        host::UIDList list(doc().GetDataBase());
        for (const auto& i : items) {
            list.Append(i.GetUID());
        }
        ASSERT_EQ(selection->Select(list, 0, 0), host::kSuccess);
    }
    plat::View* control(const char* identifier) {
        return palette()->contentView()->viewWithIdentifier(identifier);
    }
    void click(const char* identifier) {
        auto* button = dynamic_cast<plat::Button*>(control(identifier));
        ASSERT_NE(button, nullptr) << identifier;
        button->performClick();
    }
    plat::TableView& table() { return *dynamic_cast<plat::TableView*>(control("columns")); }
    Names rows() {
        Names out;
        for (long r = 0; r < table().numberOfRows(); ++r) {
            out.push_back(table().cellText(0, r));
        }
        return out;
    }
    // Writes the rules to the document only. A table already on screen shows them after its next
    // reload.
    void storeRules(const Names& names) {
        qv::RuleList list;
        for (const auto& name : names) {
            auto rule = qv::Rule::create();
            ASSERT_TRUE(rule->setName(name));
            rule->setContentOf("Name");
            list.push_back(rule);
        }
        ASSERT_TRUE(qv::saveRules(list, doc()));
    }
    // Chooses the file through the palette's choose button.
    void choose(const std::string& file) {
        // The answer has to be queued first, as the panel is run and answered within the click.
        watch->expectOpenPanel({file});
        click("choose");
    }
    std::string pasteboardText() const {
        return plat::Pasteboard::general()->string().value_or("<none>");
    }
    std::string clipboardFile() const { return *plat::privateTemporaryFolder() + "/clipboard.txt"; }

    // Members are initialised in the order they are declared, so the watcher has to stand before
    // the scope that takes it. This scope is opened after the base's members exist.
    std::shared_ptr<PanelWatcher> watch = std::make_shared<PanelWatcher>();
    plat::ScopedDriver watchScope{watch};
    // Both files are written while the fixture is constructed, before SetUp runs. The second has a
    // header line but no records, which the palette refuses.
    const std::string csv = writeFile("people.csv", "Name;City\nAnn;Rome\nBob;Oslo\n");
    const std::string headerOnly = writeFile("empty.csv", "Name;Zip\n");
};

TEST_F(PaletteCommands, TheColumnTableListsColumnsThenTheDocumentsRules) {
    open();
    storeRules({"Salutation", "Region"});
    EXPECT_TRUE(rows().empty()) << "rules alone list nothing";
    choose(csv);
    EXPECT_EQ(rows(), (Names{"Name", "City", "-", "Salutation", "Region"}));
    EXPECT_EQ(sPanelController->placeHolderForRow(-1), std::nullopt);
    // The five rows have the indices 0 to 4.
    EXPECT_EQ(sPanelController->placeHolderForRow(5), std::nullopt);
    storeRules({});
    // Nothing else makes the table read the rules again after they were stored directly.
    table().reloadData();
    EXPECT_EQ(rows(), (Names{"Name", "City"}));
    EXPECT_EQ(sPanelController->placeHolderForRow(3), std::nullopt);
}

TEST_F(PaletteCommands, ChoosingAFileLoadsItAndStoresItForTheMode) {
    qv::QuorvanePanelController::Class::showOrHide();
    watch->expectAlert(plat::AlertButton::kFirst, "noDocOpen");
    click("choose");
    // The same call shows and hides. The palette is closed here so that the call in open() shows
    // it again.
    qv::QuorvanePanelController::Class::showOrHide();

    open();
    choose(csv);
    ASSERT_TRUE(watch->seen);
    const Names types = watch->seen->types;
    EXPECT_NE(std::find(types.begin(), types.end(), "csv"), types.end());
    EXPECT_NE(std::find(types.begin(), types.end(), "xlsx"), types.end());
    EXPECT_EQ(watch->seen->directory, "") << "a document without a file: no start";
    EXPECT_EQ(rows(), (Names{"Name", "City"}));
    EXPECT_EQ(qv::dataPathForDoc(doc()), csv);
    EXPECT_EQ(qv::sheetForDoc(doc()), "");

    SCOPED_TRACE("a file without records keeps the table and stores nothing");
    watch->expectOpenPanel({headerOnly}).expectAlert(plat::AlertButton::kFirst, "invalidDataErr");
    click("choose");
    EXPECT_EQ(watch->seen->directory, dir.string()) << "starts at the stored file";
    EXPECT_EQ(watch->seen->name, "people.csv");
    EXPECT_EQ(rows(), (Names{"Name", "City"}));
    // The refused file is not stored, so the path is still that of the last good one.
    EXPECT_EQ(qv::dataPathForDoc(doc()), csv);

    SCOPED_TRACE("text-frame mode");
    // Mode 1 keeps the data path and sheet on the selected text frame, not on the document.
    // Clearing the front document makes the palette read the mode at the next tick.
    qv::setModeForDoc(doc(), 1);
    sPanelController->setFrontDoc(host::UIDRef::gNull);
    select({});
    tick();
    watch->expectAlert(plat::AlertButton::kFirst, "noTextFrame");
    click("choose");
    select({item(0)});
    tick();
    // An old sheet name is planted to show that choosing a file clears it; a name from the
    // previous file would not fit the new one.
    qv::setSheetForFrame(item(0), std::string("old"));
    choose(csv);
    EXPECT_EQ(qv::dataPathForFrame(item(0)), csv);
    EXPECT_EQ(qv::sheetForFrame(item(0)), "");

    SCOPED_TRACE("without the data-type list every type is accepted");
    fs::remove(bundleDir / "Resources/MyTabData.xml");
    choose(csv);
    EXPECT_TRUE(watch->seen->types.empty());
}

TEST_F(PaletteCommands, PastedTextLoadsThroughThePrivateFolderOnly) {
    open();
    watch->expectAlert(plat::AlertButton::kFirst, "invalidDataErr");
    click("clipboard");
    EXPECT_TRUE(rows().empty()) << "no text";

    plat::Pasteboard::general()->setString("Name;City\nAnn;Rome\n");
    click("clipboard");
    EXPECT_EQ(rows(), (Names{"Name", "City"}));
    EXPECT_EQ(qv::dataPathForDoc(doc()), clipboardFile());

    SCOPED_TRACE("a write that fails keeps the table instead of loading the first paste");
    // A folder under the file's own name makes the write fail, and it also removes the first
    // paste, which could otherwise be loaded again by mistake.
    fs::remove(clipboardFile());
    fs::create_directory(clipboardFile());
    plat::Pasteboard::general()->clearContents();
    plat::Pasteboard::general()->setString("Zip\n1\n");
    watch->expectAlert(plat::AlertButton::kFirst, "invalidDataErr");
    click("clipboard");
    EXPECT_EQ(rows(), (Names{"Name", "City"}));
    // With the folder gone the same pasteboard text can be written, which is why Zip appears below
    // without being set again.
    fs::remove(clipboardFile());

    SCOPED_TRACE("text-frame mode: the frame stores the file");
    qv::setModeForDoc(doc(), 1);
    select({item(0)});
    tick();
    click("clipboard");
    EXPECT_EQ(rows(), (Names{"Zip"}));
    EXPECT_EQ(qv::dataPathForFrame(item(0)), clipboardFile());
    EXPECT_EQ(qv::sheetForFrame(item(0)), "");
    fs::remove(clipboardFile());
}

TEST_F(PaletteCommands, TheMenuListsItsCommandsAndThePathListGoesToThePasteboard) {
    open();
    // The identifier makes no difference to the menu that comes back.
    const auto menu = sPanelController->menuWithIdentifier("ignored");
    Names titles;
    for (const auto& i : menu->items()) {
        titles.push_back(i->isSeparatorItem() ? "---" : i->title());
        if (!i->isSeparatorItem()) {
            EXPECT_EQ(i->target(), sPanelController.get());
            EXPECT_EQ(i->state(), 0);
        }
    }
    EXPECT_EQ(titles,
              (Names{"pathList…", "createNumbers…", "deleteMetaData…", "---", "aboutCmd…"}));

    const fs::path folder = dir / "pdfs";
    fs::create_directories(folder / "sub");
    for (const char* name : {"b10.pdf", "b9.pdf", ".hidden"}) {
        std::ofstream(folder / name) << "x";
    }
    const std::string f = folder.string();
    plat::Pasteboard::general()->setString("before");
    // An empty answer stands for Cancel.
    watch->chooseMenuItem("pathList…").expectOpenPanel({});
    click("menu");
    EXPECT_EQ(pasteboardText(), "before") << "Cancel";

    // The header is filled in before the panel is answered, while its accessory view is still
    // there to type into.
    watch->chooseMenuItem("pathList…").fillAccessory("header", "ID").expectOpenPanel({f});
    click("menu");
    EXPECT_EQ(pasteboardText(), "ID\r" + f + "/b9.pdf\r" + f + "/b10.pdf\r" + f + "/sub");
    ASSERT_TRUE(watch->seen);
    EXPECT_EQ(watch->seen->title, "pathList2");
    EXPECT_EQ(watch->seen->prompt, "choose");
    EXPECT_TRUE(watch->seen->multiple && watch->seen->folders && watch->seen->disclosed &&
                watch->seen->accessory);
    EXPECT_NE(palette(), nullptr) << "the accessory's nib leaves the palette as it was";

    SCOPED_TRACE("no nib");
    // Without its nib the command ends in an alert that names the nib, before a panel appears, and
    // the pasteboard keeps the last list.
    fs::remove(bundleDir / "Resources/PathListView.nib");
    watch->chooseMenuItem("pathList…").expectAlert(plat::AlertButton::kFirst, "PathListView");
    click("menu");
    EXPECT_EQ(pasteboardText(), "ID\r" + f + "/b9.pdf\r" + f + "/b10.pdf\r" + f + "/sub");
}

TEST_F(PaletteCommands, FrameNumbersGoToTheMergesFramesInSelectionOrder) {
    open();
    watch->expectAlert(plat::AlertButton::kFirst, "noSelectedFrames");
    click("frameNumbers");

    // The line stands in the middle on purpose. It is skipped without using up a number: 5 goes to
    // the text frame and 5 + 2 = 7 to the graphic frame, where counting the line would have given
    // 9.
    select({item(0), item(3), item(1)});
    watch->setText(3, "5").setText(4, "2").click(1);
    click("frameNumbers");
    EXPECT_EQ(qv::frameNumberForFrame(item(0)), 5);
    EXPECT_EQ(qv::frameNumberForFrame(item(3)), 0) << "a line is no frame of the merge";
    EXPECT_EQ(qv::frameNumberForFrame(item(1)), 7);

    watch->click(2);
    click("frameNumbers");
    EXPECT_EQ(qv::frameNumberForFrame(item(0)), 5) << "Cancel";
}

TEST_F(PaletteCommands, ADoubleClickBindsTheSelectedEmptyGraphicFrames) {
    open();
    choose(csv);
    // One frame already has a number, to show that binding keeps it and gives 1 to the unnumbered
    // frame only.
    qv::setFrameNumberForFrame(item(2), 3);
    select({item(1), item(2), item(0), item(3)});
    // Row 1 is the second column, City.
    table().selectRowIndexes({1}, false);
    sPanelController->doTableView(table());
    EXPECT_EQ(qv::colNameForFrame(item(1)), "City");
    EXPECT_EQ(qv::colNameForFrame(item(2)), "City");
    EXPECT_EQ(qv::frameNumberForFrame(item(1)), 1);
    EXPECT_EQ(qv::frameNumberForFrame(item(2)), 3);
    EXPECT_EQ(qv::colNameForFrame(item(0)), "") << "the text frame is left alone";
    EXPECT_EQ(qv::frameNumberForFrame(item(0)), 0);
    EXPECT_EQ(qv::colNameForFrame(item(3)), "") << "a line takes no image";
    EXPECT_EQ(qv::frameNumberForFrame(item(3)), 0);

    const std::size_t beeps = watch->transcript().beepCount();
    // With no row selected there is no name to bind, and the double click answers with a beep, not
    // an alert.
    table().selectRowIndexes({}, false);
    sPanelController->doTableView(table());
    EXPECT_EQ(watch->transcript().beepCount(), beeps + 1) << "no name";
}

TEST_F(PaletteCommands, ADoubleClickAtACaretInsertsThePlaceholder) {
    open();
    choose(csv);
    const host::UIDRef story(doc().GetDataBase(), host::storyForFrame(item(0)));
    // Reads the story again at each call, so the text before and after the insertion can be
    // compared.
    const auto text = [&story] {
        return plat::toUtf8(
            story.GetDataBase()->instantiate<host::ITextModel>(story.GetUID())->text());
    };
    const struct {
        const char* label;
        plat::ModifierFlags held;
        const char* inserted;
    } cases[] = {
        {"plain", plat::ModifierFlags::kNone, "<<City>>"},
        {"Option held", plat::ModifierFlags::kOption, "<<City >>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string before = text();
        // Position 5 is just behind "Dear ". In the second round the first placeholder already
        // follows there, so the new one goes in front of it.
        ASSERT_EQ(host::activeSelection()->SelectText(story, 5, 5), host::kSuccess);
        plat::Application::shared().setCurrentModifierFlags(c.held);
        table().selectRowIndexes({1}, false);
        sPanelController->doTableView(table());
        // The flags belong to the shared application and are reset at once, so that a held Option
        // key does not leak into the next case.
        plat::Application::shared().setCurrentModifierFlags(plat::ModifierFlags::kNone);
        EXPECT_EQ(text(), before.substr(0, 5) + c.inserted + before.substr(5));
        EXPECT_EQ(qv::frameNumberForFrame(item(0)), 1) << "an unnumbered frame gets 1";
        EXPECT_EQ(qv::colNameForFrame(item(1)), "") << "no graphic frame is bound";
    }
}

TEST_F(PaletteCommands, TheChosenSheetIsStoredWhereTheModeReadsIt) {
    open();
    choose(csv);
    auto* sheet = dynamic_cast<plat::PopUpButton*>(control("sheet"));
    ASSERT_NE(sheet, nullptr);
    // A CSV file has no sheets, so two titles are added by hand. Counting from the end finds them
    // whatever the pop-up holds before them: the last is Info, the one before it Staff.
    sheet->addItemsWithTitles({"Staff", "Info"});
    ASSERT_TRUE(sheet->chooseItemAtIndex(sheet->numberOfItems() - 1));
    EXPECT_EQ(qv::sheetForDoc(doc()), "Info");
    EXPECT_EQ(rows(), (Names{"Name", "City"})) << "the table read itself again";

    qv::setModeForDoc(doc(), 1);
    select({item(0)});
    tick();
    sheet->addItemsWithTitles({"Staff", "Info"});
    ASSERT_TRUE(sheet->chooseItemAtIndex(sheet->numberOfItems() - 2));
    EXPECT_EQ(qv::sheetForFrame(item(0)), "Staff");
    EXPECT_EQ(qv::sheetForDoc(doc()), "Info") << "document mode's choice stays";
}

TEST_F(PaletteCommands, DeletingTheSettingsAsksAndKeepsTheFramesEntries) {
    open();
    choose(csv);
    qv::setColNameForFrame(item(1), std::string("City"));
    // The second button is the refusal and leaves the data in place; the first one, further down,
    // confirms.
    watch->expectAlert(plat::AlertButton::kSecond, "deleteMetaData");
    sPanelController->doDeleteMetaData(table());
    EXPECT_EQ(qv::dataPathForDoc(doc()), csv) << "no";

    watch->expectAlert(plat::AlertButton::kFirst, "deleteMetaData");
    sPanelController->doDeleteMetaData(table());
    EXPECT_FALSE(qv::docHasData(doc()));
    // The column name sits on the frame, not on the document, and outlives the deletion.
    EXPECT_EQ(qv::colNameForFrame(item(1)), "City");
    EXPECT_EQ(sPanelController->frontDoc(), host::UIDRef::gNull) << "the palette reloads";
}

TEST_F(PaletteCommands, ModeAndPathPopUps) {
    open();
    choose(csv);
    auto* path = dynamic_cast<plat::PopUpButton*>(control("path"));
    ASSERT_NE(path, nullptr);
    ASSERT_GE(path->numberOfItems(), 2);
    // Item 1 is the folder that holds the data file. Choosing it sends one request to the
    // workspace, and the selection goes back to item 0.
    path->chooseItemAtIndex(1);
    const auto requests = plat::Workspace::shared().requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, dir.string()) << "the folder of the file";
    EXPECT_EQ(path->indexOfSelectedItem(), 0);

    auto* mode = dynamic_cast<plat::PopUpButton*>(control("mode"));
    ASSERT_NE(mode, nullptr);
    mode->chooseItemAtIndex(1);
    EXPECT_EQ(qv::modeForDoc(doc()), 1);
    // A change of mode drops the front document, which makes the next tick treat the same document
    // as new and load it under the new mode.
    EXPECT_EQ(sPanelController->frontDoc(), host::UIDRef::gNull);
    tick();
    EXPECT_EQ(sPanelController->frontDoc(), doc()) << "reloaded at the next tick";
}

} // namespace
