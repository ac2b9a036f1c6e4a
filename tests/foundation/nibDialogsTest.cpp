/*
 * Runs the modal, progress and modeless dialogs the way a user would and checks their results and
 * what they leave behind. A test first queues clicks, keys, typed text and alert answers in a
 * scripted driver, or installs a hook for the modal steps, and then starts the dialog, which uses
 * them up while it runs. Set-up procedures attach handlers to the controls, and these end the
 * session with a code that becomes the dialog's result. After a run the tests check that the host
 * guards are balanced, the windows closed and the Escape monitor removed, also when something
 * failed or threw.
 */
#include "foundation/nibDialogs.h"

#include "foundation/QuorvaneDlgController.h"
#include "foundation/dialogControls.h"
#include "helpers/DialogFixture.h"
#include "platform/core/Value.h"
#include "platform/ui/Control.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/TextField.h"

#include <functional>
#include <stdexcept>

namespace {

// Handed through the dialog as a plain pointer. The counters show which procedures ran, and the
// text must still be "untouched" after each modal case.
struct UserData {
    int setups = 0;
    int okClicks = 0;
    std::string text = "untouched";
};

unsigned char countingSetup(plat::Window*, void* userData) {
    ++static_cast<UserData*>(userData)->setups;
    return 1;
}

// OK stays open until its second click.
unsigned char okTwice(plat::Control*, plat::Window* window, void* userData) {
    auto* data = static_cast<UserData*>(userData);
    // Counts before it compares: the first click makes 1 and leaves the dialog open, the second
    // makes 2 and ends it with result 1.
    if (++data->okClicks == 2) {
        qv::quitModalDialog(window, 1);
    }
    return 1;
}

// Uses a code other than the 1 of OK and the 2 of Cancel, so the test can tell that the handler's
// own code reaches the caller.
unsigned char quitSeven(plat::Control*, plat::Window* window, void*) {
    qv::quitModalDialog(window, 7);
    return 1;
}

// Ends the session without giving a code. The dialog then has to report 2, the same as Cancel.
unsigned char abortRun(plat::Control*, plat::Window*, void*) {
    plat::Application::shared().abortModal();
    return 1;
}

unsigned char installOkTwice(plat::Window* window, void* userData) {
    countingSetup(window, userData);
    // Once a handler is set on OK, the button no longer ends the dialog by itself; the handler has
    // to do it.
    qv::setControlHandler(dynamic_cast<plat::Control*>(qv::getControl(window, 1)), &okTwice,
                          userData);
    return 1;
}

unsigned char installSeven(plat::Window* window, void* userData) {
    qv::setControlHandler(dynamic_cast<plat::Control*>(qv::getControl(window, 7)), &quitSeven,
                          userData);
    return 1;
}

unsigned char installAbort(plat::Window* window, void* userData) {
    qv::setControlHandler(dynamic_cast<plat::Control*>(qv::getControl(window, 7)), &abortRun,
                          userData);
    return 1;
}

// Throws a std::exception, whose text is shown as an alert while the dialog returns 0. Compare
// throwingOther, whose exception reaches the caller.
unsigned char throwingSetup(plat::Window*, void*) {
    throw std::runtime_error("set-up failed");
}

class NibDialogs : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        writeNib("Dialog", kDialogNib);
        // This nib reads well but connects no outlet, so the controller is left without a panel.
        // The next one has an element the reader does not know and fails while it is being read.
        // The two lead to different alerts.
        writeNib("NoPanel",
                 R"(<nib version="1"><panel title="lost"><button tag="1"/></panel></nib>)");
        writeNib("Broken", R"(<nib version="1"><panel outlet="_panel"><wobble/></panel></nib>)");
    }
};

TEST_F(NibDialogs, ModalResults) {
    const struct {
        const char* label;
        const char* nib;
        qv::DlgProcPtr setup;
        std::function<void(plat::ScriptedDriver&)> script;
        long expected;
        int okClicks;
    } cases[] = {
        {"Escape cancels", "Dialog", &countingSetup,
         [](plat::ScriptedDriver& d) { d.pressKey(std::string(plat::kEscapeKey)); }, 2, 0},
        {"Cancel button", "Dialog", &countingSetup, [](plat::ScriptedDriver& d) { d.click(2); }, 2,
         0},
        {"OK without procedure", "Dialog", &countingSetup,
         [](plat::ScriptedDriver& d) { d.click(1); }, 1, 0},
        {"Return presses OK", "Dialog", nullptr,
         [](plat::ScriptedDriver& d) { d.pressKey(std::string(plat::kReturnKey)); }, 1, 0},
        {"OK procedure decides when to end", "Dialog", &installOkTwice,
         [](plat::ScriptedDriver& d) { d.click(1).click(1); }, 1, 2},
        {"code 7", "Dialog", &installSeven, [](plat::ScriptedDriver& d) { d.click(7); }, 7, 0},
        {"abort becomes 2", "Dialog", &installAbort, [](plat::ScriptedDriver& d) { d.click(7); }, 2,
         0},
        {"missing nib", "Missing", &countingSetup,
         [](plat::ScriptedDriver& d) {
             d.expectAlert(plat::AlertButton::kFirst, "Error loading nib: %@");
         },
         2, 0},
        {"nib that does not read", "Broken", &countingSetup,
         [](plat::ScriptedDriver& d) {
             d.expectAlert(plat::AlertButton::kFirst, "Error loading nib: %@");
         },
         2, 0},
        {"no panel", "NoPanel", &countingSetup,
         [](plat::ScriptedDriver& d) {
             // The nib did load here, so the alert speaks of the panel and not of loading. The
             // result is 2 all the same.
             d.expectAlert(plat::AlertButton::kFirst, "MyDlgController: _panel = NULL!");
         },
         2, 0},
        {"set-up procedure throws", "Dialog", &throwingSetup,
         [](plat::ScriptedDriver& d) { d.expectAlert(plat::AlertButton::kFirst, "set-up failed"); },
         0, 0},
    };
    int runs = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        UserData data;
        // Has to come before the dialog is started: doModalDialog returns only after the session
        // has ended, so the steps must already be queued.
        c.script(*driver);
        // Drops what earlier cases recorded, so that the loop over the alerts below sees those of
        // this case alone.
        driver->transcript().clear();
        EXPECT_EQ(qv::doModalDialog(c.nib, c.setup, &data), c.expected);
        // Never reset, because expectBalanced is given the total so far. Cases whose nib fails to
        // load count too, unlike in doProgressDialog.
        ++runs;
        // A step left over would mean that the dialog ended too early, for instance on the first
        // of the two OK clicks.
        EXPECT_EQ(driver->pendingSteps(), 0u);
        EXPECT_EQ(data.text, "untouched");
        EXPECT_EQ(data.okClicks, c.okClicks);
        expectBalanced(runs);
        EXPECT_TRUE(plat::Application::shared().windows().empty()); // the panel was closed
        for (const auto& alert : driver->transcript().alerts()) {
            // The key is the text before the nib's name is filled in, so it picks out the alert,
            // while the name is looked for in the finished message.
            if (alert.key && *alert.key == "Error loading nib: %@") {
                EXPECT_NE(alert.message.find(c.nib), std::string::npos); // names the nib
            }
        }
    }
    // A nib that does not read names the reader's reason as the second text.
    driver->expectAlert(plat::AlertButton::kFirst, "Error loading nib: %@");
    driver->transcript().clear();
    qv::doModalDialog("Broken", nullptr, nullptr);
    ASSERT_EQ(driver->transcript().alerts().size(), 1u);
    EXPECT_NE(driver->transcript().alerts()[0].informativeText.find("wobble"), std::string::npos);
}

unsigned char throwingOther(plat::Window*, void*) {
    throw 42; // not a std::exception: it passes on
}

TEST_F(NibDialogs, OtherExceptionsPassOnAfterTheGuards) {
    // An int is not turned into an alert. It leaves doModalDialog, and the guards must be released
    // and the panel closed on the way out.
    EXPECT_THROW(qv::doModalDialog("Dialog", &throwingOther, nullptr), int);
    expectBalanced(1);
    EXPECT_TRUE(plat::Application::shared().windows().empty());
}

TEST_F(NibDialogs, WithoutAHostSessionNothingIsCounted) {
    // Without a session there is nothing to suspend, but the dialog still has to run and return
    // OK's result.
    host::testing::faults().noExecutionContextSession = true;
    driver->click(1);
    EXPECT_EQ(qv::doModalDialog("Dialog", nullptr, nullptr), 1);
    expectBalanced(0);
}

// The progress run's procedure: records the indexes it was handed, answers false at `stopAt`,
// throws at `throwAt`, presses Escape before the pass given (through the step hook).
struct Progress {
    std::vector<long> seen;
    long stopAt = -1;
    long throwAt = -1;
};

unsigned char progressStep(const plat::Value&, long index, plat::Panel* panel, void* userData) {
    auto* p = static_cast<Progress*>(userData);
    EXPECT_NE(panel, nullptr);
    // Recorded before the step throws or says no, so the index where the run broke off is the last
    // one in the list.
    p->seen.push_back(index);
    if (index == p->throwAt) {
        throw std::runtime_error("step failed");
    }
    return index == p->stopAt ? 0 : 1;
}

// Each item equals its own index: itemsOf(3) holds 0, 1 and 2. A count of 0 gives an empty array
// and not a null value.
plat::Value itemsOf(int n) {
    plat::Value items = plat::Value::array();
    for (int i = 0; i < n; ++i) {
        items.append(plat::Value(static_cast<std::int64_t>(i)));
    }
    return items;
}

TEST_F(NibDialogs, ProgressRuns) {
    const struct {
        const char* label;
        int items;
        long stopAt;
        int escapeInPass; // 0: never
        long expected;
        // Counts the steps carried out, including one that answered false: stopping at index 1 of
        // 3 leaves 2 here.
        long pos;
        std::vector<long> seen;
    } cases[] = {
        {"false at 1 of 3", 3, 1, 0, 0, 2, {0, 1}},
        {"false at the last item", 3, 2, 0, 1, 3, {0, 1, 2}},
        {"all items", 3, -1, 0, 1, 3, {0, 1, 2}},
        {"empty", 0, -1, 0, 1, 0, {}},
        {"Escape in pass 2", 5, -1, 2, 0, 2, {0, 1}},
        {"Escape in the last pass", 3, -1, 3, 1, 3, {0, 1, 2}},
    };
    int runs = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Progress p;
        p.stopAt = c.stopAt;
        int pass = 0;
        plat::Application::shared().setModalStepHook([&](plat::ModalSession&) {
            // Counts before it compares, so passes are numbered from 1 and an escapeInPass of 0
            // matches none of them.
            if (++pass == c.escapeInPass) {
                plat::Application::shared().sendKeyEvent({std::string(plat::kEscapeKey)});
            }
            return false;
        });
        auto controller = std::make_shared<qv::QuorvaneDlgController>();
        // The controller is run directly instead of through doProgressDialog, so that its position
        // and progress bar can still be read after the run.
        EXPECT_EQ(controller->runModal(itemsOf(c.items), &progressStep, &p), c.expected);
        EXPECT_EQ(controller->pos(), c.pos);
        EXPECT_EQ(p.seen, c.seen);
        auto bar = controller->progressBar();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->maxValue(), c.items);
        EXPECT_EQ(bar->doubleValue(), c.pos);
        ++runs;
        expectBalanced(runs);
        // The Escape flag must not outlive its run, or it would carry over into the next one.
        EXPECT_FALSE(qv::checkForEscKey());
        // The monitor is gone: Escape is nobody's now.
        EXPECT_FALSE(plat::Application::shared().sendKeyEvent({std::string(plat::kEscapeKey)}));
        EXPECT_TRUE(plat::Application::shared().windows().empty());
    }
}

TEST_F(NibDialogs, ProgressRunTitleLabelAndCancel) {
    // Title and label are checked from inside the running session, since the panel is closed by
    // the time doProgressDialog returns.
    plat::Application::shared().setModalStepHook([](plat::ModalSession& session) {
        auto* panel = &session.window();
        EXPECT_EQ(panel->title(), "Merging");
        auto* label = dynamic_cast<plat::TextField*>(qv::getControl(panel, 4));
        EXPECT_NE(label, nullptr);
        // EXPECT_NE notes the failure but goes on, and ASSERT cannot be used in a lambda that
        // returns a value, so the null case is kept out by hand.
        if (label != nullptr) {
            EXPECT_EQ(label->stringValue(), "record 1");
        }
        if (auto* cancel = dynamic_cast<plat::Control*>(qv::getControl(panel, 2))) {
            cancel->performClick();
        }
        return true;
    });
    std::vector<std::string> lines;
    // The second flag turns the echo on, which is what brings the log lines to the sink below.
    qv::setLogging(true, true);
    qv::setLogEchoSinkForTesting([&](std::string_view l) { lines.emplace_back(l); });
    Progress p;
    EXPECT_FALSE(qv::doProgressDialog(itemsOf(3), &progressStep, std::string("Merging"),
                                      std::string("record 1"), &p));
    EXPECT_TRUE(p.seen.empty()); // Cancel ended the session before the first step
    // One line is written at the start, with the title, and one at the end, with the result.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("doProgressDialog::Merging"), std::string::npos);
    EXPECT_NE(lines[1].find("...result = 0"), std::string::npos);
    expectBalanced(1);
}

TEST_F(NibDialogs, AThrowingStepEndsTheProgressRunCleanly) {
    Progress p;
    p.throwAt = 1;
    driver->expectAlert(plat::AlertButton::kFirst, "step failed");
    EXPECT_FALSE(qv::doProgressDialog(itemsOf(3), &progressStep, &p));
    // Index 1 was noted before it threw, and index 2 is never handed out. The run shows the text
    // in an alert and returns false, with the same clean-up as a normal end.
    EXPECT_EQ(p.seen, (std::vector<long>{0, 1}));
    expectBalanced(1);
    EXPECT_FALSE(qv::checkForEscKey());
    EXPECT_FALSE(plat::Application::shared().sendKeyEvent({std::string(plat::kEscapeKey)}));
    EXPECT_TRUE(plat::Application::shared().windows().empty());
}

TEST_F(NibDialogs, ProgressRunWithoutProcedureOrPanel) {
    auto controller = std::make_shared<qv::QuorvaneDlgController>();
    // Without a procedure the run gives 0 and no alert, though it counts as a run for the host
    // guards.
    EXPECT_EQ(controller->runModal(itemsOf(2), nullptr, nullptr), 0);
    expectBalanced(1);
    // Replaces the progress nib in the test bundle by one without an outlet. It loads, so the
    // guards are taken and the count rises to 2 before the missing panel is noticed.
    writeNib("Progress", R"(<nib version="1"><panel title="p"/></nib>)");
    driver->expectAlert(plat::AlertButton::kFirst, "MyDlgController: _panel = NULL!");
    Progress p;
    EXPECT_FALSE(qv::doProgressDialog(itemsOf(2), &progressStep, &p));
    expectBalanced(2);
    std::filesystem::remove(bundleDir / "Resources/Progress.nib");
    driver->expectAlert(plat::AlertButton::kFirst, "Error loading nib: %@");
    EXPECT_FALSE(qv::doProgressDialog(itemsOf(2), &progressStep, &p));
    expectBalanced(2); // nothing suspended for a nib that did not load
    EXPECT_TRUE(p.seen.empty());
}

TEST_F(NibDialogs, EscapeMonitorLogsAndSwallowsOnlyEscape) {
    std::vector<std::string> lines;
    qv::setLogging(true, true);
    qv::setLogEchoSinkForTesting([&](std::string_view l) { lines.emplace_back(l); });
    qv::addKeyEventMonitor();
    plat::Application& app = plat::Application::shared();
    // False means that the event was not swallowed and is free to go on to others. The empty
    // string stands for an event without characters and must pass in the same way.
    EXPECT_FALSE(app.sendKeyEvent({"a"}));
    EXPECT_FALSE(qv::checkForEscKey());
    EXPECT_FALSE(app.sendKeyEvent({""}));
    EXPECT_TRUE(app.sendKeyEvent({std::string(plat::kEscapeKey)}));
    EXPECT_TRUE(qv::checkForEscKey());
    // Removing the monitor also forgets the Escape that was just seen.
    qv::removeEventMonitor();
    EXPECT_FALSE(qv::checkForEscKey());
    // One line for each of the three events sent, so the events that pass through are logged as
    // well as Escape.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("keyDown: a"), std::string::npos);
}

unsigned char setupModeless(plat::Window* window, void* userData) {
    window->setTitle("modeless");
    ++static_cast<UserData*>(userData)->setups;
    return 1;
}

TEST_F(NibDialogs, ModelessPanelKeepsItsControllerUntilItCloses) {
    UserData data;
    // Watches the panel without keeping it alive, so the test can see when the last real owner
    // lets go.
    std::weak_ptr<plat::Panel> weak;
    {
        auto panel = qv::doModelessDialog("Dialog", &setupModeless, nullptr, &data);
        ASSERT_NE(panel, nullptr);
        EXPECT_TRUE(panel->isVisible());
        EXPECT_EQ(panel->title(), "modeless");
        EXPECT_EQ(data.setups, 1);
        weak = panel;
    }
    // Nobody but its controller holds the panel now; OK is not wired for a modeless panel.
    ASSERT_FALSE(weak.expired());
    auto panel = weak.lock();
    auto* ok = dynamic_cast<plat::Control*>(qv::getControl(panel.get(), 1));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->target(), nullptr);
    panel->close();
    // The pointer taken from weak.lock() is an owner too and must be dropped, or the panel could
    // not expire.
    panel.reset();
    // Gives the main run loop a pass before the check, so that the controller may put off letting
    // go of the panel until after close() has returned.
    plat::RunLoop::main().runMode(plat::RunLoop::kDefaultMode, 1, false);
    EXPECT_TRUE(weak.expired());
    driver->expectAlert(plat::AlertButton::kFirst, "Error loading nib: %@");
    EXPECT_EQ(qv::doModelessDialog("Missing", nullptr, nullptr, nullptr), nullptr);
}

TEST_F(NibDialogs, StringDialogAndPlainWindowDialog) {
    const struct {
        const char* label;
        std::string typed;
        std::string expected;
    } cases[] = {
        {"short text", "new name", "new name"},
        {"199 characters", std::string(199, 'x'), std::string(199, 'x')},
        {"200 characters stay out", std::string(200, 'x'), "old"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Room enough for both long texts, so it is the limit of 199 characters and not the buffer
        // that keeps the longer one out.
        std::vector<char> buffer(598, '\0');
        // Four characters, because the closing zero is copied along with "old".
        std::copy_n("old", 4, buffer.begin());
        driver->setText(4, c.typed).click(1);
        // The result is 1 even when the text was too long and the buffer kept "old", so it says
        // which button was pressed and not whether the text was taken over.
        EXPECT_EQ(qv::getStringFromDialog("Dialog", buffer), 1);
        EXPECT_EQ(std::string(buffer.data()), c.expected);
    }
    // A small buffer is never written past.
    std::vector<char> small(4, '\0');
    // "longer" needs seven bytes with its closing zero and only four are there. The buffer then
    // reads as empty instead of holding a shortened text.
    driver->setText(4, "longer").click(1);
    EXPECT_EQ(qv::getStringFromDialog("Dialog", small), 1);
    EXPECT_EQ(std::string(small.data()), "");

    // A plain window hangs on the outlet "window" rather than "_panel" and is returned to the
    // caller, who runs it.
    writeNib("Plain", R"(<nib version="1"><window outlet="window" title="plain">
      <button tag="1" title="ok"/><button tag="2" title="cancel"/></window></nib>)");
    auto window = qv::modalDlgWithNibName("Plain");
    ASSERT_NE(window, nullptr);
    // The same window is run twice, so ending the first session must leave it usable. Cancel ends
    // with the abort response and OK with the stop response.
    driver->click(2);
    EXPECT_EQ(plat::Application::shared().runModalForWindow(*window), plat::kModalResponseAbort);
    driver->click(1);
    EXPECT_EQ(plat::Application::shared().runModalForWindow(*window), plat::kModalResponseStop);
    // No alert is queued for this call, unlike for a missing nib in the other dialogs: the null
    // result is the whole report.
    EXPECT_EQ(qv::modalDlgWithNibName("Missing"), nullptr);
    qv::setWindowTitle(window.get(), "renamed");
    EXPECT_EQ(window->title(), "renamed");
}

} // namespace
