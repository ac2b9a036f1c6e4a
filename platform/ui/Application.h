#pragma once

#include "platform/ui/ActionTarget.h"
#include "platform/ui/ModalSession.h"
#include "platform/ui/keyEvents.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class Menu;
class View;
class Window;

// The one application object: the windows on screen, the key window, the main menu, the stack
// of modal runs, local key monitors and the modifier keys held now. Main thread only.
//
// A modal run goes pass by pass: it fires the due timers of the modal mode, then lets the
// current driver (which plays the person) act once; when nobody acts it waits for the next
// timer. A run with nothing due and nobody acting, or one in which nobody acted for the idle
// limit while only timers ran, cannot end: it is aborted and reported to the driver as an
// error, never left hanging.
class Application : public ActionTarget {
public:
    // Replaces the driver's steps during modal runs; true when it did something.
    using ModalStepHook = std::function<bool(ModalSession& session)>;
    // A local key monitor; true swallows the key.
    using KeyMonitor = std::function<bool(const KeyEvent& key)>;

    static Application& shared();

    Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Windows on screen, front first.
    std::vector<std::shared_ptr<Window>> windows() const { return windows_; }
    Window* keyWindow() const;
    const std::shared_ptr<Menu>& mainMenu() const { return mainMenu_; }
    void setMainMenu(std::shared_ptr<Menu> menu) { mainMenu_ = std::move(menu); }

    // Runs until stopped; the window comes to the front and stays there afterwards. Answers
    // kModalResponseStop, kModalResponseAbort or the code given to stopModalWithCode. Whatever
    // throws inside (a timer, the driver, an action) ends the run: its session leaves the stack
    // and the exception goes on.
    long runModalForWindow(Window& window);
    // End the innermost modal run (or session) after the current pass; nothing when none runs.
    void stopModal();
    void stopModalWithCode(long code);
    void abortModal();
    std::shared_ptr<ModalSession> beginModalSessionForWindow(Window& window);
    // One pass: due timers, at most one step of the person. kModalResponseContinue while the
    // session goes on, else the code that ended it. Something that throws in the pass ends the
    // session (aborted, off the stack) before the exception goes on.
    long runModalSession(ModalSession& session);
    void endModalSession(ModalSession& session);
    Window* modalWindow() const;
    bool isRunningModal() const { return !modalStack_.empty(); }

    void setModalStepHook(ModalStepHook hook) { stepHook_ = std::move(hook); }
    // Virtual (or real) seconds a modal run may go on with nobody acting; 600 by default.
    double modalIdleLimit() const { return idleLimit_; }
    void setModalIdleLimit(double seconds) { idleLimit_ = seconds; }

    // Shows a context menu for the view: the driver chooses an item (or none), whose action is
    // then sent. True when an item was chosen and fired.
    bool popUpContextMenu(Menu& menu, View* view);

    // A key typed now: the local monitors (in order of installation), the key window's key
    // equivalents (performKeyEquivalent), the main menu's key equivalents, then the key-down
    // through the key window's sendEvent to its first responder. True when taken.
    bool sendKeyEvent(const KeyEvent& key);
    // The mouse moves into the window (at the middle of its frame) or off every window (null):
    // the windows' tracking rectangles hear it.
    void moveMouseToWindow(Window* window);
    Window* mouseWindow() const;
    // The cursor last set ("arrow"); empty before any.
    const std::string& currentCursorName() const { return cursor_; }
    void setCurrentCursorName(std::string name) { cursor_ = std::move(name); }
    long addLocalKeyMonitor(KeyMonitor monitor);
    void removeMonitor(long id);
    // The modifier keys held on the keyboard at this moment (not those of an event).
    ModifierFlags currentModifierFlags() const { return modifiers_; }
    void setCurrentModifierFlags(ModifierFlags flags) { modifiers_ = flags; }

    // ActionTarget: "stopModal:" and "abortModal:".
    bool performAction(std::string_view action, UiObject& sender) override;

    // Closes nothing: forgets windows, runs, monitors, the hook and the main menu.
    void resetForTesting();

private:
    friend class Window;
    void windowDidOrderFront(Window& window, bool makeKey);
    void windowDidOrderOut(Window& window);
    // One pass of a modal run; false when nobody acted and no timer fired.
    bool modalPass(ModalSession& session);
    void reportModalError(const std::string& message);
    bool stepOnce(ModalSession& session);

    std::vector<std::shared_ptr<Window>> windows_;
    std::weak_ptr<Window> keyWindow_;
    std::shared_ptr<Menu> mainMenu_;
    std::vector<std::shared_ptr<ModalSession>> modalStack_;
    ModalStepHook stepHook_;
    double idleLimit_ = 600;
    std::vector<std::pair<long, KeyMonitor>> monitors_;
    long nextMonitorId_ = 1;
    ModifierFlags modifiers_ = ModifierFlags::kNone;
    std::weak_ptr<Window> mouseWindow_;
    std::string cursor_;
};

} // namespace plat
