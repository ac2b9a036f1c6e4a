/*
 * Runs nib dialogs in three ways: a modal dialog, a modeless panel, and a progress run that hands
 * items one by one to a procedure. In each, the controller loads the nib with itself as owner,
 * which fills its panel outlet, and then lets the caller's procedure work on the panel. Clicks
 * come back through doControl, which looks up the record stored under the control's tag and calls
 * its procedure. Modal runs close their panel through a scope object, while a modeless controller
 * stays alive in a file-wide list until its panel closes.
 */
#include "foundation/QuorvaneDlgController.h"

#include "foundation/MyModalDialogState.h"
#include "foundation/alerts.h"
#include "foundation/interfaceUtils.h"
#include "foundation/localization.h"
#include "foundation/nibDialogs.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Timer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/TextField.h"

#include <algorithm>
#include <vector>

namespace qv {

namespace {

constexpr long kOkTag = 1;
constexpr long kCancelTag = 2;
constexpr long kLabelTag = 4;

// Controllers of modeless panels, each kept until its panel closes.
struct ModelessKeeper : plat::WindowDelegate {
    std::shared_ptr<QuorvaneDlgController> controller;
    plat::Window* panel = nullptr; // not owned: the controller holds the panel
    void windowWillClose(plat::Window& window) override;
};
std::vector<std::unique_ptr<ModelessKeeper>> sModeless;

// Lets go of the panel's controller once the closing is over: the controller owns the panel, so
// it must not go while the panel is still inside its own close.
void releaseModeless(plat::Window* panel) {
    // A modal panel also reports its closing here through the controller, but it has no keeper, so
    // no timer is started for it.
    const bool kept = std::any_of(sModeless.begin(), sModeless.end(),
                                  [panel](const auto& k) { return k->panel == panel; });
    if (!kept) {
        return;
    }
    // The callback only compares the panel pointer and never dereferences it, so a second closing
    // notice before the timer fires merely finds nothing left to erase.
    auto timer = plat::Timer::create(0, false, [panel](plat::Timer&) {
        std::erase_if(sModeless, [panel](const auto& k) { return k->panel == panel; });
    });
    // The common modes let the release happen even while the main loop is inside a modal run.
    plat::RunLoop::main().addTimer(timer, plat::RunLoop::kCommonModes);
}

void ModelessKeeper::windowWillClose(plat::Window& window) {
    releaseModeless(&window);
}

std::string tagKey(long tag) {
    return std::to_string(tag);
}

// Closes the panel on every way out of a run.
struct PanelCloser {
    plat::Panel* panel;
    ~PanelCloser() {
        if (panel != nullptr) {
            panel->close();
        }
    }
};

// The Escape monitor of a progress run, removed on every way out.
struct KeyMonitorScope {
    KeyMonitorScope() { addKeyEventMonitor(); }
    ~KeyMonitorScope() { removeEventMonitor(); }
    KeyMonitorScope(const KeyMonitorScope&) = delete;
    KeyMonitorScope& operator=(const KeyMonitorScope&) = delete;
};

} // namespace

QuorvaneDlgController::QuorvaneDlgController() {
    // These names are looked up as strings: setAction below uses the same action names, so a
    // rename has to be made in both places.
    addOutlet("_panel", _panel);
    addOutlet("_progressBar", _progressBar);
    addAction("doControl:", [this](plat::UiObject& sender) { doControl(sender); });
    addAction("doCancelBtn:", [this](plat::UiObject& sender) { doCancelBtn(sender); });
}

QuorvaneDlgController::~QuorvaneDlgController() = default;

void QuorvaneDlgController::awakeFromNib() {}

void QuorvaneDlgController::setupModalDialog() {
    if (!_panel) {
        return;
    }
    // A delegate already set by the nib is kept.
    if (_panel->delegate() == nullptr) {
        _panel->setDelegate(this);
    }
    // The cast gives null for a missing control or one that is not a button, and the wiring is
    // then skipped.
    if (auto* cancel = dynamic_cast<plat::Button*>(getControl(_panel.get(), kCancelTag))) {
        cancel->setTarget(this);
        cancel->setAction("doCancelBtn:");
        cancel->setKeyEquivalent(std::string(plat::kEscapeKey));
    }
    if (auto* ok = dynamic_cast<plat::Button*>(getControl(_panel.get(), kOkTag))) {
        ok->setTarget(this);
        ok->setAction("doControl:");
        _panel->setDefaultButton(ok);
    }
}

long QuorvaneDlgController::runModal(std::string_view nibName, DlgProcPtr dlgProc, void* userData) {
    if (!loadNib(nibName, *this)) {
        return 2;
    }
    if (!_panel) {
        msgBox("MyDlgController: _panel = NULL!");
        return 2;
    }
    PanelCloser closer{_panel.get()};
    // Wiring and translation come before the caller's procedure, so the procedure can replace the
    // default handlers, and texts it sets are not translated again.
    setupModalDialog();
    localizeWindow(*_panel);
    if (dlgProc != nullptr) {
        dlgProc(_panel.get(), userData);
    }
    const long code = runModalForWindow(_panel.get());
    // Cancel ends the run by aborting it, and that code becomes 2; OK's 1 and any other code pass
    // through unchanged.
    return code == plat::kModalResponseAbort ? 2 : code;
}

std::shared_ptr<plat::Panel> QuorvaneDlgController::runModeless(std::string_view nibName,
                                                                DlgProcPtr setupDlgProc,
                                                                DlgProcPtr closeDlgProc,
                                                                void* userData) {
    if (!loadNib(nibName, *this) || !_panel) {
        return nullptr;
    }
    localizeWindow(*_panel);
    _closeDlgProc = closeDlgProc;
    _userData = userData;
    auto keeper = std::make_unique<ModelessKeeper>();
    // shared_from_this needs a controller already owned by a shared_ptr; otherwise it throws.
    keeper->controller = shared_from_this();
    keeper->panel = _panel.get();
    // If the nib made the controller the delegate, the closing arrives at its own windowWillClose,
    // which leads to the same release.
    if (_panel->delegate() == nullptr) {
        _panel->setDelegate(keeper.get()); // to hear of the closing; this controller is not it
    }
    // The list holds pointers, so the keeper's address, which the panel has as its delegate, stays
    // valid when the list grows. Registering before the setup procedure means a close from inside
    // it is noticed too.
    sModeless.push_back(std::move(keeper));
    if (setupDlgProc != nullptr) {
        setupDlgProc(_panel.get(), userData);
    }
    _panel->orderFront();
    return _panel;
}

long QuorvaneDlgController::runModal(const plat::Value& items, ProgressProcPtr progressProc,
                                     void* userData) {
    if (!loadNib("Progress", *this)) {
        return 0;
    }
    // Both held to the end of the run, whichever way it ends.
    MyModalDialogState state;
    KeyMonitorScope monitor;
    if (!_panel) {
        msgBox("MyDlgController: _panel = NULL!");
        return 0;
    }
    PanelCloser closer{_panel.get()};
    localizeWindow(*_panel);
    if (progressProc == nullptr) {
        return 0;
    }
    _items = items;
    _progressProc = progressProc;
    _userData = userData;
    const long count = static_cast<long>(items.size());
    const auto bar = _progressBar.lock();
    if (bar) {
        bar->setMinValue(0);
        bar->setMaxValue(static_cast<double>(count));
    }
    // Set after localizeWindow, so the caller's title and label appear as given.
    _panel->setTitle(_title);
    if (auto* label = dynamic_cast<plat::TextField*>(getControl(_panel.get(), kLabelTag))) {
        label->setStringValue(_labelStr);
    }

    plat::Application& app = plat::Application::shared();
    const auto session = app.beginModalSessionForWindow(*_panel);
    // Declared after the panel closer and therefore destroyed before it: the modal session ends
    // first, then the panel closes.
    struct EndSession {
        plat::Application& app;
        plat::ModalSession& session;
        ~EndSession() { app.endModalSession(session); }
    } ender{app, *session};
    // Escape is checked before each item, and one session pass handles pending events such as a
    // Cancel click. An empty list skips the loop and answers 1.
    while (_pos < count && !checkForEscKey()) {
        if (app.runModalSession(*session) != plat::kModalResponseContinue) {
            break;
        }
        if (bar) {
            bar->incrementBy(1);
        }
        const long index = _pos;
        // The position advances before the call, so the item counts as handed over even if the
        // procedure then stops the run. With 3 items, false at index 1 leaves 2 and answers 0,
        // while false at index 2 leaves 3 and answers 1.
        _pos = index + 1;
        if (!_progressProc(_items, index, _panel.get(), _userData)) {
            break;
        }
    }
    return _pos == count ? 1 : 0;
}

ControlProperties QuorvaneDlgController::controlPropertiesForItem(long tag) const {
    const auto it = _props.find(tagKey(tag));
    if (it != _props.end()) {
        return it->second;
    }
    ControlProperties blank;
    blank.valid = 1;
    return blank;
}

void QuorvaneDlgController::setControlPropertiesForItem(long tag,
                                                        const ControlProperties& properties) {
    _props[tagKey(tag)] = properties;
}

ControlProperties
QuorvaneDlgController::controlPropertiesForControl(const plat::Control& control) const {
    return controlPropertiesForItem(control.tag());
}

void QuorvaneDlgController::setControlPropertiesForControl(const plat::Control& control,
                                                           const ControlProperties& properties) {
    setControlPropertiesForItem(control.tag(), properties);
}

void QuorvaneDlgController::setControlHandler(plat::Control& control, ControlProcPtr controlProc,
                                              void* userData) {
    // Reads the stored record first so that its other fields survive; only the procedure and its
    // user data change.
    ControlProperties properties = controlPropertiesForControl(control);
    properties.controlProc = controlProc;
    properties.userData = userData;
    setControlPropertiesForControl(control, properties);
    control.setTarget(this);
    // This replaces an earlier action, so a Cancel button given a handler no longer aborts the run
    // by itself.
    control.setAction("doControl:");
}

void QuorvaneDlgController::doControl(plat::UiObject& sender) {
    const auto* view = dynamic_cast<const plat::View*>(&sender);
    const long tag = view != nullptr ? view->tag() : 0;
    // Senders that are not views count as tag 0 and are ignored, as are views without a positive
    // tag.
    if (tag <= 0) {
        return;
    }
    // Works on a copy, so the procedure may replace its own record while it runs.
    const ControlProperties properties = controlPropertiesForItem(tag);
    if (properties.controlProc != nullptr) {
        auto* control = dynamic_cast<plat::Control*>(getControl(_panel.get(), tag));
        properties.controlProc(control, _panel.get(), properties.userData);
        // A procedure on the OK button takes over completely: the run goes on unless the procedure
        // ends it.
        return;
    }
    if (tag == kOkTag) {
        plat::Application::shared().stopModalWithCode(1);
    }
}

void QuorvaneDlgController::doCancelBtn(plat::UiObject&) {
    plat::Application::shared().abortModal();
}

void QuorvaneDlgController::windowWillClose(plat::Window& window) {
    releaseModeless(&window);
}

} // namespace qv
