/*
 * Runs modal panels, alerts, file panels and menus with a driver in the user's place. A
 * ScopedDriver puts the driver in charge; a modal run then takes its steps from it, the steps
 * operate real controls, and the actions of those controls end the run with a response code. Tests
 * check that code, the resulting control values, the reported failures and the transcript the
 * driver keeps. The run loop and the application are shared, so they are reset before a driver is
 * put to work, and timers are measured on the loop's own clock.
 */
#include "platform/ui/Driver.h"

#include "platform/core/Pasteboard.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/core/Workspace.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/DefaultDriver.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Nib.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/ScopedDriver.h"
#include "platform/ui/ScriptFileDriver.h"
#include "platform/ui/ScriptedDriver.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// QV_FIXTURE_DIR must be defined by the build as the directory that contains the nibs folder.
const std::filesystem::path kNibs = std::filesystem::path(QV_FIXTURE_DIR) / "nibs";

// Owner of the sample nib as a dialog: OK reads the fields and ends with 1, Cancel aborts.
class Dialog : public plat::NibOwner, public plat::TableDataSource {
public:
    // Outlets and actions are registered by name before a nib is loaded, since loading connects
    // them by these names. The action handlers capture this, so a Dialog must stay at its address
    // while its panel is in use.
    Dialog() {
        addOutlet("_panel", panel);
        addOutlet("_tableView", table);
        addOutlet("_menu", menu);
        addAction("doControl:", [this](plat::UiObject&) {
            // Reading the field here, while the modal run is still on, shows that the script's
            // text arrived before OK was pressed. The nib must have a text field with tag 3 for
            // this action.
            auto* name = dynamic_cast<plat::TextField*>(panel->contentView()->viewWithTag(3));
            readName = name->stringValue();
            plat::Application::shared().stopModalWithCode(1);
        });
        addAction("doCancelBtn:",
                  [](plat::UiObject&) { plat::Application::shared().abortModal(); });
        addAction("doCopy:", [this](plat::UiObject&) { copied++; });
    }
    long numberOfRows(plat::TableView&) override { return 4; }
    std::string objectValue(plat::TableView&, const plat::TableColumn&, long row) override {
        return std::to_string(row);
    }
    std::shared_ptr<plat::Panel> panel;
    // Weak, because the table belongs to the panel's view tree; tests lock it while the panel is
    // alive.
    std::weak_ptr<plat::TableView> table;
    std::shared_ptr<plat::Menu> menu;
    std::string readName;
    int copied = 0;
};

// Loads the sample nib for each test with a scripted driver in charge. The driver is declared
// before the scope, which is initialised from it and is destroyed first. Both are members and so
// exist before SetUp runs.
class DriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::RunLoop::main().resetForTesting();
        plat::Application::shared().resetForTesting();
        // Failures are collected instead of failing the test at once, so that a test can provoke
        // one on purpose and check its text.
        driver->setFailureHandler([this](const std::string& what) { failures.push_back(what); });
        ASSERT_TRUE(plat::loadNibFile(kNibs / "Sample.nib", dialog));
    }
    void TearDown() override {
        driver->verifyDone();
        plat::RunLoop::main().resetForTesting();
        plat::Application::shared().resetForTesting();
    }
    plat::View& content() { return *dialog.panel->contentView(); }

    std::shared_ptr<plat::ScriptedDriver> driver = std::make_shared<plat::ScriptedDriver>();
    plat::ScopedDriver scope{driver};
    std::vector<std::string> failures;
    Dialog dialog;
};

TEST_F(DriverTest, ScriptFillsADialogAndPressesOK) {
    // The steps are queued here and carried out in this order once the modal run starts. Numbers
    // name controls by tag: 3 is the name field, 5 the pop-up, 6 the button with a state, 10 the
    // table and 1 the OK button, whose action stops the run with code 1.
    driver->expectWindow("Sample")
        .setText(3, "Bob")
        .setValue(5, 0)
        .setState(6, 0)
        .selectRows(10, {0, 2})
        .click(1);
    EXPECT_EQ(plat::Application::shared().runModalForWindow(*dialog.panel), 1);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(failures.empty()) << failures.front();
    EXPECT_EQ(dialog.readName, "Bob");
    EXPECT_EQ(dynamic_cast<plat::PopUpButton*>(content().viewWithTag(5))->indexOfSelectedItem(), 0);
    EXPECT_EQ(dynamic_cast<plat::Button*>(content().viewWithTag(6))->state(), 0);
    EXPECT_EQ(dialog.table.lock()->selectedRowIndexes(), (std::set<long>{0, 2}));
    const auto windows = driver->transcript().texts(plat::Transcript::Kind::kWindow);
    // The panel is written down twice, as it opens and as it ends. The first entry must show the
    // nib's initial values, the second the edited ones followed by the response code.
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_NE(windows[0].find("3=\"Name:\" 4=\"label\" 5=\"textFrame\" 6=\"1\""), std::string::npos)
        << windows[0];
    EXPECT_NE(windows[1].find("3=\"Bob\""), std::string::npos) << windows[1];
    EXPECT_NE(windows[1].find("10=\"0,2\""), std::string::npos) << windows[1];
    EXPECT_NE(windows[1].find(" -> 1"), std::string::npos) << windows[1];
}

TEST_F(DriverTest, KeysAndMissingControlsInAScript) {
    // A step that finds no control reports a failure and the script carries on. Escape then
    // reaches the Cancel button, so the run ends with the abort code instead of stalling.
    driver->setText("nowhere", "x").pressKey("\x1b");
    EXPECT_EQ(plat::Application::shared().runModalForWindow(*dialog.panel),
              plat::kModalResponseAbort);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("no control with #nowhere"), std::string::npos) << failures[0];
}

TEST_F(DriverTest, UnexpectedAlertFailsAStrictTest) {
    plat::AlertRequest request;
    request.message = "Disk full";
    request.buttons = {"Retry", "Give up"};
    // An alert without a matching step is reported, yet it still gets an answer, the first button,
    // so the calling code can continue.
    EXPECT_EQ(plat::Alert(request).runModal(), plat::AlertButton::kFirst);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("unexpected alert Disk full"), std::string::npos);
}

TEST_F(DriverTest, IdleModalRunFailsTheScriptInsteadOfHanging) {
    // With no steps and no timers nothing could ever end this run. The driver reports it as idle
    // and aborts it.
    EXPECT_EQ(plat::Application::shared().runModalForWindow(*dialog.panel),
              plat::kModalResponseAbort);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("is idle"), std::string::npos);
}

TEST_F(DriverTest, TimerOpeningAScriptedAlertIsNotReentered) {
    auto& app = plat::Application::shared();
    auto& loop = plat::RunLoop::main();
    // A second modal panel that the script lets run 10 ms before cancelling it.
    auto inner = std::make_shared<plat::Panel>();
    inner->setTitle("inner");
    auto cancel = std::make_shared<plat::Button>();
    cancel->setTag(2);
    cancel->setTarget(&app);
    cancel->setAction("abortModal:");
    inner->contentView()->addSubview(cancel);

    int calls = 0;
    int depth = 0;
    int maxDepth = 0;
    // The callback uses the timer passed to it, since capturing the shared pointer would make the
    // timer own itself. It also refers to locals of this test, so the timer has to be invalidated
    // before they go; the third call does so.
    auto timer = plat::Timer::create(0.001, true, [&](plat::Timer& t) {
        ++calls;
        maxDepth = std::max(maxDepth, ++depth);
        // The first tick stays inside this callback through an alert and a whole nested modal run,
        // during which the repeating timer falls due many times. If it were entered again, the
        // depth would reach 2 and the third call would abort the inner panel instead of the outer
        // one.
        if (calls == 1) {
            plat::AlertRequest request;
            request.message = "Overset text";
            plat::Alert(request).runModal();
            app.runModalForWindow(*inner);
        } else if (calls == 3) {
            t.invalidate();
            app.abortModal();
        }
        --depth;
    });
    // The common modes include the modal one; otherwise the timer would not fire while a panel
    // runs.
    loop.addTimer(timer, plat::RunLoop::kCommonModes);
    // The wait and the click are meant for the inner panel: the outer run is held up in the
    // callback until the click on tag 2 ends the inner one.
    driver->expectAlert(plat::AlertButton::kFirst, "Overset").wait(0.01).click(2);
    EXPECT_EQ(app.runModalForWindow(*dialog.panel), plat::kModalResponseAbort);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(maxDepth, 1);
    EXPECT_TRUE(failures.empty());
    // The first tick comes at 0.001, the inner panel takes 0.010, and the remaining two ticks come
    // 0.001 apart: 0.013 in total. The narrow tolerance works because the loop's clock advances by
    // exact steps, not with real time.
    EXPECT_NEAR(loop.now(), 0.013, 1e-9) << "first tick, 10 ms inside, then two ticks later";
}

TEST_F(DriverTest, PanelsAndContextMenusFollowTheScript) {
    // Each kind of request takes its own scripted answer; nullopt means cancel for a panel and
    // dismissal for a menu.
    driver->expectOpenPanel({"/data/a.txt", "/data/b.txt"})
        .expectSavePanel(std::nullopt)
        .chooseMenuItem("copy")
        .chooseMenuItem(std::nullopt);
    plat::OpenPanel open;
    open.setTitle("chooseData");
    EXPECT_EQ(open.runModal(), plat::SavePanel::kOK);
    // The script offers two paths, but the panel does not allow several and keeps the first. The
    // transcript below still lists both, as it records the script's answer.
    EXPECT_EQ(open.paths(), (std::vector<std::string>{"/data/a.txt"})) << "one file allowed";
    plat::SavePanel save;
    EXPECT_EQ(save.runModal(), plat::SavePanel::kCancel);
    EXPECT_FALSE(save.path());
    EXPECT_TRUE(plat::Application::shared().popUpContextMenu(*dialog.menu, nullptr));
    EXPECT_FALSE(plat::Application::shared().popUpContextMenu(*dialog.menu, nullptr));
    EXPECT_EQ(dialog.copied, 1);
    EXPECT_EQ(driver->transcript().texts(plat::Transcript::Kind::kPanel),
              (std::vector<std::string>{"open \"chooseData\" -> \"/data/a.txt\" \"/data/b.txt\"",
                                        "save \"\" -> cancel"}));
    EXPECT_EQ(driver->transcript().texts(plat::Transcript::Kind::kMenu),
              (std::vector<std::string>{"\"context\" -> \"copy\"", "\"context\" -> none"}));
    // With the script used up, a further panel is cancelled and reported, so it cannot pass
    // unnoticed.
    plat::OpenPanel unexpected;
    EXPECT_EQ(unexpected.runModal(), plat::SavePanel::kCancel);
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("unexpected open panel"), std::string::npos);
}

TEST_F(DriverTest, HeldModifiersAreTheKeyboardsState) {
    auto window = std::make_shared<plat::Window>();
    driver->holdModifiers(plat::ModifierFlags::kOption);
    // The step is run by hand, without a modal run. The result tells whether there was a step to
    // perform, and the modifiers stay held after the step is done.
    ASSERT_TRUE(driver->performNextStep(*window));
    EXPECT_TRUE(hasModifier(plat::Application::shared().currentModifierFlags(),
                            plat::ModifierFlags::kOption));
    EXPECT_FALSE(driver->performNextStep(*window)) << "nothing left";
}

TEST_F(DriverTest, PasteboardWritesAndOpenedFilesAreRecorded) {
    plat::Pasteboard::general()->setString("1\n2\n3");
    const auto file = qvtest::makeTempDir("open") / "out.pdf";
    qvtest::writeFile(file, "%PDF");
    auto& workspace = plat::Workspace::shared();
    // The workspace is shared by the whole process, so its opener is saved, replaced by a command
    // that does nothing and put back before the checks.
    const auto opener = workspace.opener();
    workspace.setOpener({"/bin/true"});
    workspace.openFile(file.string(), "", true);
    workspace.setOpener(opener);
    EXPECT_EQ(driver->transcript().texts(plat::Transcript::Kind::kPasteboard),
              (std::vector<std::string>{plat::Pasteboard::general()->name() +
                                        " public.utf8-plain-text \"1\n2\n3\""}));
    EXPECT_EQ(driver->transcript().texts(plat::Transcript::Kind::kOpenedFile),
              (std::vector<std::string>{file.string()}));
}

// Same isolation as the fixture above, but with the driver that has no script and answers by fixed
// rules.
class DefaultDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        plat::RunLoop::main().resetForTesting();
        plat::Application::shared().resetForTesting();
    }
    // Cleaning up needs the same two resets as starting.
    void TearDown() override { SetUp(); }
    std::shared_ptr<plat::DefaultDriver> driver = std::make_shared<plat::DefaultDriver>();
    plat::ScopedDriver scope{driver};
};

TEST_F(DefaultDriverTest, CancelsADialogWithEscape) {
    std::string error;
    // This nib supplies a panel and two buttons but no table or menu; loading still succeeds with
    // those outlets left empty. The key equivalent on Cancel is what makes Escape end the run.
    auto nib = plat::Nib::fromText(R"(<nib><panel outlet="_panel" title="Sample">
        <button tag="1" title="OK" default="true" action="doControl:"/>
        <button tag="2" title="Cancel" keyEquivalent="escape" action="doCancelBtn:"/>
        </panel></nib>)",
                                   error);
    ASSERT_TRUE(nib) << error;
    Dialog dialog;
    ASSERT_TRUE(nib->instantiate(dialog));
    EXPECT_EQ(plat::Application::shared().runModalForWindow(*dialog.panel),
              plat::kModalResponseAbort);
    EXPECT_EQ(driver->transcript().texts(plat::Transcript::Kind::kNote),
              (std::vector<std::string>{"cancel \"Sample\" with Escape"}));
    EXPECT_TRUE(driver->transcript().errors().empty());
}

TEST_F(DefaultDriverTest, AbortsADialogThatEscapeDoesNotEnd) {
    auto panel = std::make_shared<plat::Panel>();
    panel->setTitle("stubborn");
    EXPECT_EQ(plat::Application::shared().runModalForWindow(*panel), plat::kModalResponseAbort);
    // The panel has no button to take Escape, so the driver goes on to its second measure and
    // aborts. The order of the notes shows that Escape is tried first.
    EXPECT_EQ(driver->transcript().texts(plat::Transcript::Kind::kNote),
              (std::vector<std::string>{"cancel \"stubborn\" with Escape", "abort \"stubborn\""}));
}

// A panel with a progress bar is taken to be working, so the driver must not cancel it; the empty
// list of notes proves that it kept away. The work itself ends the run: from 0, ten ticks of 10
// bring the bar to 100.
TEST_F(DefaultDriverTest, LeavesAProgressWindowToItsWork) {
    auto panel = std::make_shared<plat::Panel>();
    auto bar = std::make_shared<plat::ProgressIndicator>();
    panel->contentView()->addSubview(bar);
    auto timer = plat::Timer::create(0.001, true, [&](plat::Timer& t) {
        bar->incrementBy(10);
        if (bar->doubleValue() >= 100) {
            t.invalidate();
            plat::Application::shared().stopModalWithCode(1);
        }
    });
    // Registered for the modal mode, the one that is served while the panel runs.
    plat::RunLoop::main().addTimer(timer, plat::RunLoop::kModalPanelMode);
    EXPECT_EQ(plat::Application::shared().runModalForWindow(*panel), 1);
    EXPECT_TRUE(driver->transcript().texts(plat::Transcript::Kind::kNote).empty());
}

TEST_F(DefaultDriverTest, CancelsPanelsAndDismissesMenus) {
    plat::OpenPanel open;
    EXPECT_EQ(open.runModal(), plat::SavePanel::kCancel);
    plat::Menu menu("m");
    menu.addItemWithTitle("a", "doA:", "");
    EXPECT_FALSE(plat::Application::shared().popUpContextMenu(menu, nullptr));
}

} // namespace

namespace {

TEST(ScriptFileDriver, ReadsEveryStep) {
    std::string error;
    // One line for each verb, with some in two forms: controls by tag or by name, rows as a list
    // or none. For text the rest of the line is the value, so "Bob Smith" keeps its space.
    auto d = plat::ScriptFileDriver::fromText(R"(# a whole dialog
window Sample
text 3 Bob Smith
text name Ann
value 5 0
state 6 1
select 10 0,2
select 10 none
click 1
doubleclick 10 3
key return
key c command,shift
modifiers option
wait 0.5
open /data/my file.txt
save cancel
menu copy
alert 2 tooManyPages
)",
                                              error);
    ASSERT_TRUE(d) << error;
    // The 17 lines after the comment are one step each; the comment itself does not count.
    EXPECT_EQ(d->pendingSteps(), 17u);
    d->clearSteps();
}

TEST(ScriptFileDriver, BadLinesNameTheirLine) {
    const struct {
        const char* label;
        const char* script;
        const char* error;
    } cases[] = {
        {"unknown verb", "click 1\njump 3\n", "line 2: unknown step \"jump\""},
        {"alert button", "alert 4", "line 1: the button is 1, 2 or 3"},
        {"value", "value 3 x", "line 1: the value must be an integer"},
        {"extra words", "click 1 2", "line 1: unexpected \"2\""},
        {"modifier", "key a hyper", "line 1: unknown modifier \"hyper\""},
        {"wait", "wait -1", "line 1: wait needs seconds"},
        {"missing control", "click", "line 1: a control"},
        {"open", "open", "line 1: open needs a path or cancel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string error;
        EXPECT_EQ(plat::ScriptFileDriver::fromText(c.script, error), nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    std::string error;
    plat::ScriptLimits limits;
    // Two steps are allowed, so the third click is the one that makes the script fail.
    limits.maxSteps = 2;
    EXPECT_EQ(plat::ScriptFileDriver::fromText("click 1\nclick 2\nclick 3\n", error, limits),
              nullptr);
    EXPECT_NE(error.find("more than 2 steps"), std::string::npos);
    EXPECT_EQ(plat::ScriptFileDriver::fromFile("/nonexistent/script.txt", error), nullptr);
}

// A script file driver differs from the strict one above: once its two steps are done, an
// unplanned dialog is cancelled without an error being recorded.
TEST(ScriptFileDriver, RunsADialogAndThenAnswersLikeTheDefault) {
    plat::RunLoop::main().resetForTesting();
    plat::Application::shared().resetForTesting();
    std::string error;
    auto driver = plat::ScriptFileDriver::fromText("text 3 Zoe\nclick 1\n", error);
    ASSERT_TRUE(driver) << error;
    plat::ScopedDriver scope(driver);
    Dialog first;
    ASSERT_TRUE(plat::loadNibFile(kNibs / "Sample.nib", first));
    EXPECT_EQ(plat::Application::shared().runModalForWindow(*first.panel), 1);
    EXPECT_EQ(first.readName, "Zoe");
    // With the script used up, a further dialog without a progress bar is cancelled.
    auto second = std::make_shared<plat::Panel>();
    second->setTitle("second");
    EXPECT_EQ(plat::Application::shared().runModalForWindow(*second), plat::kModalResponseAbort);
    EXPECT_TRUE(driver->transcript().errors().empty());
    plat::Application::shared().resetForTesting();
}

} // namespace

namespace {

TEST(ScriptFileDriver, FillsAPanelsAccessoryAndGivesSeveralAbsolutePaths) {
    plat::RunLoop::main().resetForTesting();
    plat::Application::shared().resetForTesting();
    std::string error;
    auto driver = plat::ScriptFileDriver::fromText(
        "accessory header ID\nopen a.txt\t/data/../data/b.txt\naccessory header x\nopen c.txt\n",
        error);
    ASSERT_TRUE(driver) << error;
    std::vector<std::string> failures;
    driver->setFailureHandler([&failures](const std::string& what) { failures.push_back(what); });
    plat::ScopedDriver scope(driver);

    auto accessory = std::make_shared<plat::View>();
    auto header = std::make_shared<plat::TextField>();
    header->setIdentifier("header");
    accessory->addSubview(header);
    plat::OpenPanel panel;
    panel.setTitle("list");
    panel.setPrompt("Choose");
    // Needed for the second path: a panel that allows one file would keep just the first.
    panel.setAllowsMultipleSelection(true);
    panel.setAccessoryView(accessory);
    ASSERT_EQ(panel.runModal(), plat::SavePanel::kOK);
    const std::string cwd = std::filesystem::current_path().string();
    // The relative path is completed with the working directory, and "/data/../data/b.txt" is
    // shortened to "/data/b.txt".
    EXPECT_EQ(panel.paths(), (std::vector<std::string>{cwd + "/a.txt", "/data/b.txt"}));
    EXPECT_EQ(header->stringValue(), "ID");
    EXPECT_EQ(driver->transcript().texts(plat::Transcript::Kind::kPanel),
              (std::vector<std::string>{"open \"list\" prompt \"Choose\" -> \"" + cwd +
                                        "/a.txt\" \"/data/b.txt\""}));

    // The second accessory step meets a panel without such a view. That is reported as one
    // failure, and the open step behind it still supplies c.txt.
    plat::OpenPanel bare;
    EXPECT_EQ(bare.runModal(), plat::SavePanel::kOK) << "the panel is still answered";
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find("has no accessory view"), std::string::npos) << failures[0];

    std::string bad;
    // Two tabs in a row enclose an empty path, which is refused when the script is read rather
    // than when a panel opens.
    EXPECT_EQ(plat::ScriptFileDriver::fromText("open a.txt\t\tb.txt", bad), nullptr);
    EXPECT_NE(bad.find("line 1: open has an empty path"), std::string::npos) << bad;
}

} // namespace
