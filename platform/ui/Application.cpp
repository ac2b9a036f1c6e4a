/*
 * Tracks the windows on screen, the key window and the stack of modal sessions, and routes keys
 * and mouse moves to them. The window list and the session stack share ownership, while the key
 * and mouse windows are weak references that do not keep a window alive. A modal run pushes a
 * session, then alternates due timers with single steps of the hook or driver until the session is
 * stopped. Stopping only marks the top session; endModalSession takes it off the stack and tells
 * the driver.
 */
#include "platform/ui/Application.h"

#include "platform/core/RunLoop.h"
#include "platform/ui/Driver.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cstdio>

namespace plat {

namespace {

// Null for a window that no shared_ptr owns; locking the weak pointer avoids the exception
// shared_from_this would throw.
std::shared_ptr<Window> sharedWindow(Window& window) {
    return std::static_pointer_cast<Window>(window.weak_from_this().lock());
}

// Searches depth first, an item's submenu before the item itself. Modifiers must match exactly, so
// an additional held key defeats the match. The first match in a menu settles that menu's answer,
// whatever its action returns.
bool performMenuKeyEquivalent(Menu& menu, const KeyEvent& key) {
    for (const auto& item : menu.items()) {
        if (item->hasSubmenu() && performMenuKeyEquivalent(*item->submenu(), key)) {
            return true;
        }
        if (!item->keyEquivalent().empty() && item->keyEquivalent() == key.characters &&
            item->keyEquivalentModifierMask() == key.modifiers) {
            return item->performAction();
        }
    }
    return false;
}

std::string seconds(double s) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", s);
    return buffer;
}

} // namespace

Application& Application::shared() {
    static Application app;
    return app;
}

Application::Application() = default;

// A hidden window counts as no key window. The raw pointer does not keep the window alive, so code
// that may close it needs its own shared_ptr.
Window* Application::keyWindow() const {
    auto w = keyWindow_.lock();
    return w && w->isVisible() ? w.get() : nullptr;
}

void Application::windowDidOrderFront(Window& window, bool makeKey) {
    auto keep = sharedWindow(window);
    // Removing the window first makes a repeated call move it to the front instead of listing it
    // twice; `keep` holds it meanwhile.
    std::erase_if(windows_, [&window](const auto& w) { return w.get() == &window; });
    if (!keep) {
        return; // a window outside a shared_ptr is shown but not held
    }
    windows_.insert(windows_.begin(), keep);
    // Even a window that did not ask becomes key when no visible window is.
    if (makeKey || keyWindow() == nullptr) {
        keyWindow_ = keep;
    }
}

void Application::windowDidOrderOut(Window& window) {
    auto keep = sharedWindow(window); // released after the list lets go
    std::erase_if(windows_, [&window](const auto& w) { return w.get() == &window; });
    if (keyWindow_.lock().get() == &window) {
        keyWindow_.reset();
        if (!windows_.empty()) {
            // The key status passes to the frontmost window left.
            keyWindow_ = windows_.front();
        }
    }
}

void Application::reportModalError(const std::string& message) {
    Driver::currentShared()->reportError(message);
}

bool Application::stepOnce(ModalSession& session) {
    if (stepHook_) {
        return stepHook_(session);
    }
    auto driver = Driver::currentShared(); // a step may install another driver
    return driver->stepModal(session);
}

bool Application::popUpContextMenu(Menu& menu, View*) {
    if (MenuDelegate* delegate = menu.delegate()) {
        // The delegate may change the menu, so it runs before the driver sees the items and picks
        // an index among them.
        delegate->menuNeedsUpdate(menu);
    }
    auto driver = Driver::currentShared();
    auto chosen = driver->runContextMenu(menu);
    // `chosen` tests whether there is an index, so item 0 counts as a choice.
    return chosen && menu.performActionForItemAtIndex(*chosen);
}

// The session goes on the stack before the window is shown, so code triggered by the showing
// already finds this run innermost. For a window without an owner, the aliasing shared_ptr only
// points at it and deletes nothing.
std::shared_ptr<ModalSession> Application::beginModalSessionForWindow(Window& window) {
    auto keep = sharedWindow(window);
    // A window outside a shared_ptr is held by its caller for the run.
    std::shared_ptr<Window> held =
        keep ? keep : std::shared_ptr<Window>(std::shared_ptr<Window>(), &window);
    auto session = std::make_shared<ModalSession>(held);
    modalStack_.push_back(session);
    window.makeKeyAndOrderFront();
    Driver::currentShared()->modalRunBegan(window);
    return session;
}

// The driver hears of the end only if the session was still on the stack, so a second call for it
// does nothing. The caller must hold the session itself, because it is read after the stack has
// dropped its reference.
void Application::endModalSession(ModalSession& session) {
    const auto before = modalStack_.size();
    std::erase_if(modalStack_, [&session](const auto& s) { return s.get() == &session; });
    if (modalStack_.size() != before) {
        Driver::currentShared()->modalRunEnded(session.window(), session.response());
    }
}

Window* Application::modalWindow() const {
    return modalStack_.empty() ? nullptr : &modalStack_.back()->window();
}

void Application::stopModal() {
    stopModalWithCode(kModalResponseStop);
}

void Application::abortModal() {
    stopModalWithCode(kModalResponseAbort);
}

void Application::stopModalWithCode(long code) {
    // The first stop wins: later codes are ignored while the stopped session is still on top, and
    // they do not pass to the run beneath it.
    if (modalStack_.empty() || modalStack_.back()->isStopped()) {
        return;
    }
    // A code equal to "continue" would leave the run going; it ends as a plain stop.
    modalStack_.back()->stopWith(code == kModalResponseContinue ? kModalResponseStop : code);
}

bool Application::modalPass(ModalSession& session) {
    RunLoop& loop = RunLoop::main();
    const bool fired = loop.fireDueTimers(RunLoop::kModalPanelMode) > 0;
    if (session.isStopped()) {
        return true;
    }
    // The step is taken before the results are combined, so a fired timer does not cost the driver
    // its turn. A timer that stopped the session does, through the return above.
    const bool acted = stepOnce(session);
    return fired || acted;
}

long Application::runModalSession(ModalSession& session) {
    RunLoop::ModeScope scope(RunLoop::main(), RunLoop::kModalPanelMode);
    if (!session.isStopped()) {
        try {
            modalPass(session);
        } catch (...) {
            // What threw ends the session: no dead run stays on the stack.
            session.stopWith(kModalResponseAbort);
            endModalSession(session);
            throw;
        }
    }
    // A session stopped before the call skips the pass and just reports its code.
    return session.isStopped() ? session.response() : kModalResponseContinue;
}

long Application::runModalForWindow(Window& window) {
    auto session = beginModalSessionForWindow(window);
    // A timer, a driver step or an action that throws ends the run: its session leaves the
    // stack on the way out, so later runs do not see a dead one.
    struct EndOnUnwind {
        Application& app;
        ModalSession& session;
        bool armed = true;
        ~EndOnUnwind() {
            if (armed) {
                session.stopWith(kModalResponseAbort);
                try {
                    app.endModalSession(session);
                } catch (...) {
                    // the transcript line is lost; the first exception goes on
                }
            }
        }
    } guard{*this, *session};
    RunLoop& loop = RunLoop::main();
    RunLoop::ModeScope scope(loop, RunLoop::kModalPanelMode);
    // The idle limit counts from the last step that did something, and timers do not renew it.
    // With a limit of 600 and the last act at 100, the run gives up at 700 although timers fire in
    // between; an act at 650 moves that to 1250.
    double lastAct = loop.now();
    while (!session->isStopped()) {
        RunLoop::main().fireDueTimers(RunLoop::kModalPanelMode);
        if (session->isStopped()) {
            break;
        }
        // While steps keep succeeding the loop goes round without waiting, firing due timers
        // before each one.
        if (stepOnce(*session)) {
            lastAct = loop.now();
            continue;
        }
        if (session->isStopped()) {
            break;
        }
        const double limit = lastAct + idleLimit_;
        // The driver has just declined and no timer is pending, so waiting could change nothing.
        if (!loop.nextFireDate(RunLoop::kModalPanelMode)) {
            reportModalError("modal run of window \"" + window.title() +
                             "\" is idle: nothing is due and nobody answers");
            session->stopWith(kModalResponseAbort);
            break;
        }
        // The wait is capped at the limit, so a timer due later cannot stretch the run; a false
        // result is handled as the limit reached.
        if (loop.now() >= limit || !loop.waitForNextTimer(RunLoop::kModalPanelMode, limit)) {
            reportModalError("modal run of window \"" + window.title() + "\" went on for " +
                             seconds(idleLimit_) + " s with nobody answering");
            session->stopWith(kModalResponseAbort);
            break;
        }
    }
    // Disarmed first, so that an exception from the normal end below does not make the guard end
    // the session again.
    guard.armed = false;
    const long response = session->response();
    endModalSession(*session);
    return response;
}

bool Application::sendKeyEvent(const KeyEvent& key) {
    auto monitors = monitors_; // a monitor may remove itself
    // The loop runs over the copy, so a monitor removed by an earlier one during this key is still
    // asked.
    for (const auto& [id, monitor] : monitors) {
        if (monitor && monitor(key)) {
            return true;
        }
    }
    // The window may close on the key: keep it for the whole way.
    std::shared_ptr<Window> window = keyWindow_.lock();
    if (!window || !window->isVisible()) {
        window.reset();
    }
    if (window && window->performKeyEquivalent(key)) {
        return true;
    }
    if (mainMenu_ && performMenuKeyEquivalent(*mainMenu_, key)) {
        return true;
    }
    // Visibility is tested again because the key equivalents tried above may have hidden the
    // window.
    return window && window->isVisible() && window->sendEvent(key);
}

void Application::moveMouseToWindow(Window* window) {
    std::shared_ptr<Window> from = mouseWindow_.lock();
    std::shared_ptr<Window> to;
    if (window != nullptr) {
        // shared_from_this throws for a window that no shared_ptr owns, so the window passed in
        // must have an owner.
        to = std::dynamic_pointer_cast<Window>(window->shared_from_this());
    }
    if (from == to) {
        return;
    }
    // The new window is recorded before either one is told, so code they call already sees it. The
    // old window hears the exit first, then the new one gets its middle: a 400 by 300 frame gives
    // (200, 150), with the frame's origin left out.
    mouseWindow_ = to;
    if (from) {
        from->mouseMoved(std::nullopt);
    }
    if (to) {
        const Size size = to->frame().size;
        to->mouseMoved(Point{size.width / 2, size.height / 2});
    }
}

Window* Application::mouseWindow() const {
    return mouseWindow_.lock().get();
}

long Application::addLocalKeyMonitor(KeyMonitor monitor) {
    // Ids count up and are not reused, so removing an old id cannot hit a newer monitor.
    const long id = nextMonitorId_++;
    monitors_.emplace_back(id, std::move(monitor));
    return id;
}

void Application::removeMonitor(long id) {
    std::erase_if(monitors_, [id](const auto& m) { return m.first == id; });
}

bool Application::performAction(std::string_view action, UiObject&) {
    if (action == "stopModal:") {
        stopModal();
        return true;
    }
    if (action == "abortModal:") {
        abortModal();
        return true;
    }
    return false;
}

// The monitor id counter keeps its value, so ids handed out before the reset stay distinct from
// later ones.
void Application::resetForTesting() {
    windows_.clear();
    keyWindow_.reset();
    mainMenu_.reset();
    modalStack_.clear();
    stepHook_ = nullptr;
    idleLimit_ = 600;
    monitors_.clear();
    modifiers_ = ModifierFlags::kNone;
    mouseWindow_.reset();
    cursor_.clear();
}

} // namespace plat
