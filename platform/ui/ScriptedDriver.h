#pragma once

#include "platform/ui/ControlRef.h"
#include "platform/ui/Driver.h"
#include "platform/ui/keyEvents.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace plat {

class Window;

// A strict driver for tests: it answers only what its script expects, in order. Anything else
// (an alert nobody scripted, one that does not match the next step, a control that is not
// there, a modal run that cannot end, steps left over at the end) is a failure: recorded as an
// error in the transcript and passed to the failure handler, which a test points at its
// framework. An unexpected alert still gets the default button and an unexpected panel is
// cancelled, so a failing test ends instead of hanging.
//
// Window steps (texts, values, clicks, keys, waits) act on the window of the modal run that
// asks for a step, or, through performNextStep, on any window. A modal run whose next step is
// an alert, a panel or a menu gets no step and waits for its timers.
class ScriptedDriver : public Driver {
public:
    using FailureHandler = std::function<void(const std::string& what)>;

    ScriptedDriver() = default;
    ~ScriptedDriver() override;

    void setFailureHandler(FailureHandler handler) { onFailure_ = std::move(handler); }

    // The next UI must be an alert whose string-table key is `match`, or whose message contains
    // it (an empty match accepts any alert); it is answered with `answer`.
    ScriptedDriver& expectAlert(AlertButton answer, std::string match = {});
    // The next open panel gets these paths; an empty list cancels it.
    ScriptedDriver& expectOpenPanel(std::vector<std::string> paths);
    // Types the text into a control of the next panel's accessory view before the panel is
    // answered, as a person fills it before confirming; steps of this kind come right before
    // their panel's step.
    ScriptedDriver& fillAccessory(ControlRef control, std::string text);
    // The next save panel gets the path; nothing cancels it.
    ScriptedDriver& expectSavePanel(std::optional<std::string> path);
    // The next context menu: the item with the title, or nothing to dismiss it.
    ScriptedDriver& chooseMenuItem(std::optional<std::string> title);

    // The window asking must have a title containing `match`.
    ScriptedDriver& expectWindow(std::string match);
    // Types the text into a text field (the field's delegate and action hear of it), chooses
    // the item of that title in a pop-up, or replaces a text view's text.
    ScriptedDriver& setText(ControlRef control, std::string text);
    // Pop-up: chooses the item at the index. Button: setState. Text field: the decimal text.
    ScriptedDriver& setValue(ControlRef control, long value);
    // Clicks a switch or radio button when its state differs (a radio button cannot be
    // clicked off: it is set).
    ScriptedDriver& setState(ControlRef control, long state);
    // Clicks the first row and Command-clicks the others; an empty set clicks empty space.
    ScriptedDriver& selectRows(ControlRef control, std::set<long> rows);
    ScriptedDriver& click(ControlRef control);
    ScriptedDriver& doubleClick(ControlRef control, long row);
    // A key typed into the application (local monitors, key window, main menu).
    ScriptedDriver& pressKey(std::string characters,
                             ModifierFlags modifiers = ModifierFlags::kNone);
    // The modifier keys held from now on (read by code that asks the keyboard's state).
    ScriptedDriver& holdModifiers(ModifierFlags modifiers);
    // Lets the clock run for the seconds, firing the due timers of the current mode.
    ScriptedDriver& wait(double seconds);
    // Moves the mouse into the window with the title (nothing: off every window).
    ScriptedDriver& moveMouse(std::optional<std::string> windowTitle);

    std::size_t pendingSteps() const { return steps_.size(); }
    // Performs the next step when it is a window step; false otherwise (nothing done).
    bool performNextStep(Window& window);
    // Reports every step still waiting as a failure and drops it.
    void verifyDone();
    // Drops every step without reporting it.
    void clearSteps() { steps_.clear(); }

    // Driver:
    void reportError(const std::string& what) override;

protected:
    // Driver:
    AlertButton answerAlert(const AlertRequest& request) override;
    bool modalStep(ModalSession& session) override;
    std::optional<std::string> answerSavePanel(const SavePanel& panel) override;
    std::optional<std::vector<std::string>> answerOpenPanel(const OpenPanel& panel) override;
    std::optional<long> answerContextMenu(const Menu& menu) override;

    void fail(const std::string& what);

private:
    enum class StepKind {
        kAlert,
        kAccessory,
        kOpenPanel,
        kSavePanel,
        kMenu,
        kWindow,
        kText,
        kValue,
        kState,
        kSelect,
        kClick,
        kDoubleClick,
        kKey,
        kModifiers,
        kWait,
        kMouse,
    };
    struct Step {
        StepKind kind = StepKind::kAlert;
        std::string match; // alert match, window title match, text, key characters
        AlertButton answer = AlertButton::kFirst;
        std::optional<ControlRef> control;
        long number = 0;
        std::set<long> rows;
        std::vector<std::string> paths;
        std::optional<std::string> choice;
        ModifierFlags modifiers = ModifierFlags::kNone;
        double seconds = 0;
    };
    Step& add(StepKind kind, std::optional<ControlRef> control = std::nullopt);
    static std::string describe(const Step& step);
    static bool isWindowStep(StepKind kind);
    void perform(const Step& step, Window& window);
    // The accessory steps at the front, on the panel's accessory view.
    void fillAccessoryView(const SavePanel& panel);

    std::deque<Step> steps_;
    FailureHandler onFailure_;
    bool inFailure_ = false;
};

} // namespace plat
