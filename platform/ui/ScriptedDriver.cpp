/*
 * Plays a queue of prepared steps against the user interface and records what does not go as
 * planned. The builder methods append steps; the answer methods for alerts, panels and menus, and
 * performNextStep() for windows, take them from the front, so steps must be queued in the order in
 * which the program will ask. Every mismatch goes through fail(), which writes it to the
 * transcript and may call a handler. Steps still queued at destruction are failures too.
 */
#include "platform/ui/ScriptedDriver.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/ModalSession.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Window.h"

namespace plat {

namespace {

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

} // namespace

// Leftover steps are reported from here, so the failure handler can run during destruction and
// whatever it uses must still exist then.
ScriptedDriver::~ScriptedDriver() {
    verifyDone();
}

// Appends a step and returns it for the builder to fill in. Fields are shared between kinds: match
// holds a text to find, to type or a key's characters, and number holds a value, a state or a row.
ScriptedDriver::Step& ScriptedDriver::add(StepKind kind, std::optional<ControlRef> control) {
    Step& s = steps_.emplace_back();
    s.kind = kind;
    s.control = std::move(control);
    return s;
}

ScriptedDriver& ScriptedDriver::expectAlert(AlertButton answer, std::string match) {
    Step& s = add(StepKind::kAlert);
    s.match = std::move(match);
    s.answer = answer;
    return *this;
}

// An empty list means that the panel is cancelled.
ScriptedDriver& ScriptedDriver::expectOpenPanel(std::vector<std::string> paths) {
    add(StepKind::kOpenPanel).paths = std::move(paths);
    return *this;
}

ScriptedDriver& ScriptedDriver::fillAccessory(ControlRef control, std::string text) {
    add(StepKind::kAccessory, std::move(control)).match = std::move(text);
    return *this;
}

ScriptedDriver& ScriptedDriver::expectSavePanel(std::optional<std::string> path) {
    add(StepKind::kSavePanel).choice = std::move(path);
    return *this;
}

ScriptedDriver& ScriptedDriver::chooseMenuItem(std::optional<std::string> title) {
    add(StepKind::kMenu).choice = std::move(title);
    return *this;
}

ScriptedDriver& ScriptedDriver::expectWindow(std::string match) {
    add(StepKind::kWindow).match = std::move(match);
    return *this;
}

ScriptedDriver& ScriptedDriver::setText(ControlRef control, std::string text) {
    add(StepKind::kText, std::move(control)).match = std::move(text);
    return *this;
}

ScriptedDriver& ScriptedDriver::setValue(ControlRef control, long value) {
    add(StepKind::kValue, std::move(control)).number = value;
    return *this;
}

ScriptedDriver& ScriptedDriver::setState(ControlRef control, long state) {
    add(StepKind::kState, std::move(control)).number = state;
    return *this;
}

ScriptedDriver& ScriptedDriver::selectRows(ControlRef control, std::set<long> rows) {
    add(StepKind::kSelect, std::move(control)).rows = std::move(rows);
    return *this;
}

ScriptedDriver& ScriptedDriver::click(ControlRef control) {
    add(StepKind::kClick, std::move(control));
    return *this;
}

ScriptedDriver& ScriptedDriver::doubleClick(ControlRef control, long row) {
    add(StepKind::kDoubleClick, std::move(control)).number = row;
    return *this;
}

ScriptedDriver& ScriptedDriver::pressKey(std::string characters, ModifierFlags modifiers) {
    Step& s = add(StepKind::kKey);
    s.match = std::move(characters);
    s.modifiers = modifiers;
    return *this;
}

ScriptedDriver& ScriptedDriver::holdModifiers(ModifierFlags modifiers) {
    add(StepKind::kModifiers).modifiers = modifiers;
    return *this;
}

ScriptedDriver& ScriptedDriver::moveMouse(std::optional<std::string> windowTitle) {
    add(StepKind::kMouse).choice = std::move(windowTitle);
    return *this;
}

ScriptedDriver& ScriptedDriver::wait(double seconds) {
    add(StepKind::kWait).seconds = seconds;
    return *this;
}

void ScriptedDriver::verifyDone() {
    while (!steps_.empty()) {
        // Copied and removed before it is reported, so a handler that looks at the queue does not
        // meet this step again. A second call finds the queue empty and reports nothing.
        const Step step = steps_.front();
        steps_.pop_front();
        fail("scripted step never happened: " + describe(step));
    }
}

void ScriptedDriver::reportError(const std::string& what) {
    fail(what);
}

// Tells steps done on a window from those that answer a prompt. A new kind falls into the default
// and counts as a window step, so a new kind of prompt has to be listed here.
bool ScriptedDriver::isWindowStep(StepKind kind) {
    switch (kind) {
    case StepKind::kAlert:
    case StepKind::kAccessory:
    case StepKind::kOpenPanel:
    case StepKind::kSavePanel:
    case StepKind::kMenu:
        return false;
    default:
        return true;
    }
}

AlertButton ScriptedDriver::answerAlert(const AlertRequest& request) {
    const std::string shown = request.key ? "alert [" + *request.key + "] " + request.message
                                          : "alert " + request.message;
    // An alert nobody planned leaves the queue as it is, so the step at the front can still be met
    // later. A mismatching alert further down does use up its step.
    if (steps_.empty() || steps_.front().kind != StepKind::kAlert) {
        fail("unexpected " + shown);
        return AlertButton::kFirst;
    }
    const Step step = steps_.front();
    steps_.pop_front();
    // An empty match accepts every alert. Otherwise it must equal the whole key or be a part of
    // the message: "missing" fits "2 images are missing".
    const bool matches = step.match.empty() || (request.key && *request.key == step.match) ||
                         request.message.find(step.match) != std::string::npos;
    if (!matches) {
        fail("expected " + describe(step) + ", got " + shown);
        return AlertButton::kFirst;
    }
    return step.answer;
}

void ScriptedDriver::fillAccessoryView(const SavePanel& panel) {
    // Uses up all accessory steps at the front before the caller looks for its own answer, so a
    // script must put them before the step that closes the panel. One that fails is reported and
    // the next is still tried.
    while (!steps_.empty() && steps_.front().kind == StepKind::kAccessory) {
        const Step step = steps_.front();
        steps_.pop_front();
        View* accessory = panel.accessoryView();
        View* found = accessory != nullptr ? step.control->find(*accessory) : nullptr;
        bool done = false;
        if (auto* popUp = dynamic_cast<PopUpButton*>(found)) {
            const long index = popUp->indexOfItemWithTitle(step.match);
            done = index >= 0 && popUp->chooseItemAtIndex(index);
        } else if (auto* field = dynamic_cast<TextField*>(found)) {
            done = field->typeText(step.match);
        }
        if (!done) {
            fail(describe(step) + " could not be done: the panel " + quoted(panel.title()) +
                 (accessory == nullptr ? " has no accessory view" : " has no such text field"));
        }
    }
}

std::optional<std::string> ScriptedDriver::answerSavePanel(const SavePanel& panel) {
    // Comes first because the accessory steps stand in the queue ahead of the panel's own step.
    fillAccessoryView(panel);
    if (steps_.empty() || steps_.front().kind != StepKind::kSavePanel) {
        fail("unexpected save panel " + quoted(panel.title()));
        return std::nullopt;
    }
    auto answer = steps_.front().choice;
    steps_.pop_front();
    return answer;
}

std::optional<std::vector<std::string>> ScriptedDriver::answerOpenPanel(const OpenPanel& panel) {
    fillAccessoryView(panel);
    if (steps_.empty() || steps_.front().kind != StepKind::kOpenPanel) {
        fail("unexpected open panel " + quoted(panel.title()));
        return std::nullopt;
    }
    auto paths = steps_.front().paths;
    steps_.pop_front();
    // The queue's sign for cancel is turned into the absent answer the caller expects.
    if (paths.empty()) {
        return std::nullopt;
    }
    return paths;
}

std::optional<long> ScriptedDriver::answerContextMenu(const Menu& menu) {
    if (steps_.empty() || steps_.front().kind != StepKind::kMenu) {
        fail("unexpected context menu " + quoted(menu.title()));
        return std::nullopt;
    }
    auto title = steps_.front().choice;
    // The step is used up even when its title turns out not to be in the menu.
    steps_.pop_front();
    if (!title) {
        return std::nullopt;
    }
    const long index = menu.indexOfItemWithTitle(*title);
    if (index < 0) {
        fail("context menu " + quoted(menu.title()) + " has no item " + quoted(*title));
        return std::nullopt;
    }
    return index;
}

bool ScriptedDriver::modalStep(ModalSession& session) {
    return performNextStep(session.window());
}

bool ScriptedDriver::performNextStep(Window& window) {
    // False leaves the queue untouched. An alert step at the front, for example, waits here until
    // the alert itself comes up and answerAlert() takes it.
    if (steps_.empty() || !isWindowStep(steps_.front().kind)) {
        return false;
    }
    // The step must leave the queue before it is performed, because performing it can open an
    // alert or another window that takes steps itself. For "click 1" followed by "alert 2", the
    // click's action raises the alert, and answerAlert() has to find the alert step at the front.
    const Step step = steps_.front();
    steps_.pop_front();
    // The step may close the window, so it is held until the step is done. If no shared pointer
    // owns it, this is simply empty and does not throw.
    auto keep = window.weak_from_this().lock();
    perform(step, window);
    return true;
}

// Performs one step. The kinds handled first concern the whole window or application and return
// early; those that follow carry a control, which is looked up in the window's content view.
void ScriptedDriver::perform(const Step& step, Window& window) {
    Application& app = Application::shared();
    if (step.kind == StepKind::kWindow) {
        // Only a check: a part of the title is enough, an empty match fits every window, and after
        // a mismatch the following steps still run.
        if (window.title().find(step.match) == std::string::npos) {
            fail("expected window " + quoted(step.match) + ", got " + quoted(window.title()));
        }
        return;
    }
    if (step.kind == StepKind::kKey) {
        if (!app.sendKeyEvent({step.match, step.modifiers})) {
            // A key nobody took is a note and not an error, so it does not reach the failure
            // handler.
            transcript().recordNote("key " + quoted(step.match) + " was not taken");
        }
        return;
    }
    if (step.kind == StepKind::kModifiers) {
        // Nothing here puts the flags back; a script ends them with a further modifiers step.
        app.setCurrentModifierFlags(step.modifiers);
        return;
    }
    if (step.kind == StepKind::kMouse) {
        if (!step.choice) {
            app.moveMouseToWindow(nullptr);
            return;
        }
        for (const auto& w : app.windows()) {
            // The full title must be equal here, unlike in a window step. The first window with
            // that title is taken.
            if (w->title() == *step.choice) {
                app.moveMouseToWindow(w.get());
                return;
            }
        }
        fail("mouse: no window \"" + *step.choice + "\" on screen");
        return;
    }
    if (step.kind == StepKind::kWait) {
        RunLoop& loop = RunLoop::main();
        // Waits in the mode the loop is already in, so that timers set for a modal run fire during
        // the wait.
        const std::string mode = loop.currentMode();
        const double end = loop.now() + step.seconds;
        // Timers already due fire before the first wait, so even "wait 0" gives them a turn.
        do {
            loop.fireDueTimers(mode);
        } while (loop.waitForNextTimer(mode, end));
        // One more pass after the last wait, for timers that came due as it ended.
        loop.fireDueTimers(mode);
        return;
    }
    View* found = window.contentView() ? step.control->find(*window.contentView()) : nullptr;
    if (found == nullptr) {
        fail("no control with " + step.control->describe() + " in window " +
             quoted(window.title()) + " for " + describe(step));
        return;
    }
    // The control's action may remove it from the window, yet its kind is still read for the
    // message at the end.
    auto hold = found->weak_from_this().lock();
    auto* popUp = dynamic_cast<PopUpButton*>(found);
    // A pop-up is also a button, so this is set for both and the cases below have to look at popUp
    // first.
    auto* button = dynamic_cast<Button*>(found);
    auto* field = dynamic_cast<TextField*>(found);
    auto* table = dynamic_cast<TableView*>(found);
    bool done = false;
    switch (step.kind) {
    case StepKind::kText:
        if (popUp != nullptr) {
            // For a pop-up the text is the title of the item to choose, and a title it does not
            // have makes the step fail.
            const long index = popUp->indexOfItemWithTitle(step.match);
            done = index >= 0 && popUp->chooseItemAtIndex(index);
        } else if (field != nullptr) {
            done = field->typeText(step.match);
        } else if (auto* text = dynamic_cast<TextView*>(found); text && text->isEditable()) {
            text->setString(step.match);
            done = true;
        }
        break;
    case StepKind::kValue:
        if (popUp != nullptr) {
            // For a pop-up the number is the index of an item, not its tag.
            done = popUp->chooseItemAtIndex(step.number);
        } else if (button != nullptr) {
            // A button already in the wanted state is not clicked, since a click would switch a
            // checkbox away from it. For a checkbox at 1, value 1 does nothing and value 0 clicks
            // once.
            done = button->state() == step.number || button->performClick();
        } else if (field != nullptr) {
            done = field->typeText(std::to_string(step.number));
        }
        break;
    case StepKind::kState:
        // Pop-ups are left out although they are buttons, because their choice is an item and not
        // a state.
        if (button != nullptr && popUp == nullptr) {
            if (button->state() == step.number) {
                // A click turns a radio button on and cannot turn it off, so state 0 is written
                // directly.
                done = true;
            } else if (button->buttonType() == ButtonType::kRadio && step.number == 0) {
                button->setState(0);
                done = true;
            } else {
                done = button->performClick();
            }
        }
        break;
    case StepKind::kSelect:
        if (table != nullptr) {
            if (step.rows.empty()) {
                // Row -1 stands for a click outside the rows, which is how a person clears a
                // selection.
                done = table->clickRow(-1);
            } else {
                done = true;
                bool first = true;
                // The set gives the rows in ascending order. For 1 and 3, row 1 gets a plain click
                // that replaces the old selection, then row 3 a command click that adds to it.
                for (long row : step.rows) {
                    done = done && table->clickRow(row, first ? ModifierFlags::kNone
                                                              : ModifierFlags::kCommand);
                    first = false;
                }
                // The clicks alone prove little, as a table may allow just one selected row, so
                // the resulting selection is compared with the wanted one.
                done = done && table->selectedRowIndexes() == step.rows;
            }
        }
        break;
    case StepKind::kClick:
        // Tests for Control and not for Button, so other kinds of controls can be clicked too.
        if (auto* control = dynamic_cast<Control*>(found)) {
            done = control->performClick();
        }
        break;
    case StepKind::kDoubleClick:
        done = table != nullptr && table->doubleClickRow(step.number);
        break;
    default:
        break;
    }
    // Reached with done still false when the control is of the wrong kind for the step as well as
    // when it refused the action.
    if (!done) {
        fail(describe(step) + " could not be done on the " + found->kindName() + " in window " +
             quoted(window.title()));
    }
}

void ScriptedDriver::fail(const std::string& what) {
    // Recorded first, so the transcript already holds the error when the handler runs. A failure
    // raised inside the handler is recorded too but does not call it again.
    transcript().recordError(what);
    // A handler that raises an alert of its own must not recurse through here.
    if (onFailure_ && !inFailure_) {
        inFailure_ = true;
        onFailure_(what);
        inFailure_ = false;
    }
}

std::string ScriptedDriver::describe(const Step& step) {
    // Carries its own leading space, so a step without a control leaves no gap in the text.
    const std::string target = step.control ? " " + step.control->describe() : "";
    switch (step.kind) {
    case StepKind::kAlert:
        return "alert matching " + quoted(step.match);
    case StepKind::kAccessory:
        return "accessory" + target + " " + quoted(step.match);
    case StepKind::kOpenPanel:
        return "open panel";
    case StepKind::kSavePanel:
        return "save panel";
    case StepKind::kMenu:
        return "context menu";
    case StepKind::kWindow:
        return "window " + quoted(step.match);
    case StepKind::kText:
        return "text" + target + " " + quoted(step.match);
    case StepKind::kValue:
        return "value" + target + " " + std::to_string(step.number);
    case StepKind::kState:
        return "state" + target + " " + std::to_string(step.number);
    case StepKind::kSelect:
        return "select" + target;
    case StepKind::kClick:
        return "click" + target;
    case StepKind::kDoubleClick:
        return "double click" + target + " row " + std::to_string(step.number);
    case StepKind::kKey:
        return "key " + quoted(step.match);
    case StepKind::kModifiers:
        return "modifiers";
    case StepKind::kWait:
        return "wait";
    case StepKind::kMouse:
        return "mouse " + (step.choice ? quoted(*step.choice) : std::string("none"));
    }
    // The switch has no default, so a compiler can warn when a new kind is missing above; this
    // line is for a value outside the listed ones.
    return "?";
}

} // namespace plat
