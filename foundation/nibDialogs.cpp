/*
 * Runs dialogs loaded from nibs and connects their controls to procedures. The modal and progress
 * functions make a new QuorvaneDlgController for each run and turn a std::exception into an alert,
 * while modalDlgWithNibName loads a window itself and leaves the running to its caller.
 * getStringFromDialog shows the callback path: its setup procedure fills the field and installs
 * the OK procedure, which writes to the caller's buffer and ends the loop through quitModalDialog.
 * The Escape monitor lives in unlocked static variables that outlast a single dialog.
 */
#include "foundation/nibDialogs.h"

#include "foundation/MyModalDialogState.h"
#include "foundation/QuorvaneDlgController.h"
#include "foundation/TeDlgProtocol.h"
#include "foundation/alerts.h"
#include "foundation/dialogControls.h"
#include "foundation/interfaceUtils.h"
#include "foundation/localization.h"
#include "foundation/log.h"
#include "host/ExecutionContextSession.h"
#include "host/ICursorTracking.h"
#include "host/InterfacePtr.h"
#include "platform/core/Value.h"
#include "platform/core/utf.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/Nib.h"
#include "platform/ui/NibOwner.h"
#include "platform/ui/Panel.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace qv {

namespace {

long sKeyEventMonitor = 0; // the installed monitor's id; 0 when none
// Set by the monitor's callback and read by checkForEscKey. It stays set until a monitor is added
// or the installed one is removed.
bool sEscKeyPressed = false;

// The owner of a nib loaded for its window, as a plain window controller would be.
class WindowOwner : public plat::NibOwner {
public:
    // Registered in the constructor, so the outlet is known before instantiate connects the nib's
    // objects.
    WindowOwner() { addOutlet("window", window); }
    std::shared_ptr<plat::Window> window;
};

// Fewer characters than this go back into the buffer of the string dialog.
constexpr std::size_t kStringDialogMaxChars = 200;

// The userData of both string dialog procedures. It only views the caller's buffer, and it can
// live on the stack of getStringFromDialog because the modal run is over before that function
// returns.
struct StringDialog {
    std::span<char> buffer;
};

unsigned char getStringOkProc(plat::Control*, plat::Window* window, void* userData) {
    auto* dialog = static_cast<StringDialog*>(userData);
    const std::optional<std::string> text = getControlText(getControl(window, 4));
    // Two different units are checked: UTF-16 units against the fixed limit, bytes against the
    // buffer. With a buffer of 200 bytes, a text of 120 two-byte characters passes the first test
    // (120 < 200) but not the second (240 bytes), so the buffer keeps its old text. The strict
    // comparison with the buffer's size leaves room for the terminating zero.
    if (text && plat::toUtf16(*text).size() < kStringDialogMaxChars &&
        text->size() < dialog->buffer.size()) {
        std::copy(text->begin(), text->end(), dialog->buffer.begin());
        dialog->buffer[text->size()] = '\0';
    }
    quitModalDialog(window, 1);
    return 1;
}

unsigned char getStringSetupProc(plat::Window* window, void* userData) {
    auto* dialog = static_cast<StringDialog*>(userData);
    // In a buffer without a zero, find returns the end and the whole buffer is taken as text;
    // nothing beyond the span is read.
    const auto end = std::find(dialog->buffer.begin(), dialog->buffer.end(), '\0');
    setControlText(getControl(window, 4),
                   std::optional<std::string>(std::string(dialog->buffer.begin(), end)));
    // The cast gives null when tag 1 is missing or is not a control, and setControlHandler ignores
    // null.
    setControlHandler(dynamic_cast<plat::Control*>(getControl(window, 1)), &getStringOkProc,
                      dialog);
    return 1;
}

// Asks the host anew on each call and holds no interface between a suspend and its resume. Without
// a session, or when the session lacks the interface, the call is dropped.
template <typename Call>
void withCursorTracking(Call call) {
    host::IPMUnknown* session = host::GetExecutionContextSession();
    if (session == nullptr) {
        return;
    }
    host::InterfacePtr<host::ICursorTracking> tracking(session);
    if (tracking) {
        call(*tracking);
    }
}

bool runProgress(const plat::Value& items, ProgressProcPtr progressProc,
                 const std::optional<std::string>& title, const std::optional<std::string>& label,
                 void* userData) {
    try {
        auto controller = std::make_shared<QuorvaneDlgController>();
        controller->setTitle(title.value_or(""));
        controller->setLabelStr(label.value_or(""));
        // Only code 1 counts as success; a cancelled run (2) and any other code give false.
        return controller->runModal(items, progressProc, userData) == 1;
    } catch (const std::exception& e) {
        msgBox(e);
        return false;
    }
}

} // namespace

long doModalDialog(std::string_view nibName, DlgProcPtr dlgProc, void* userData) {
    try {
        // Declared before the controller, so it is destroyed after it: tracking stays suspended
        // until the controller is released here.
        MyModalDialogState state;
        auto controller = std::make_shared<QuorvaneDlgController>();
        return controller->runModal(nibName, dlgProc, userData);
    } catch (const std::exception& e) {
        // The guard is gone by now: cursor tracking runs again under the alert.
        msgBox(e);
        return 0;
    }
}

void quitModalDialog(plat::Window*, long code) {
    plat::Application::shared().stopModalWithCode(code);
}

plat::View* getControl(plat::Window* window, long tag) {
    if (window == nullptr || window->contentView() == nullptr) {
        return nullptr;
    }
    return window->contentView()->viewWithTag(tag);
}

void setControlHandler(plat::Control* control, ControlProcPtr controlProc, void* userData) {
    if (control == nullptr || control->window() == nullptr) {
        return;
    }
    if (auto* controller = dynamic_cast<TeDlgProtocol*>(control->window()->delegate())) {
        controller->setControlHandler(*control, controlProc, userData);
    }
}

// Works by target and action name and needs no TeDlgProtocol delegate, which is why
// modalDlgWithNibName can use it on a window that has no dialog controller.
void setControlHandler(plat::View* view, long tag, plat::ActionTarget* target,
                       const std::string& action) {
    if (view == nullptr) {
        return;
    }
    if (auto* control = dynamic_cast<plat::Control*>(view->viewWithTag(tag))) {
        control->setTarget(target);
        control->setAction(action);
    }
}

bool doProgressDialog(const plat::Value& items, ProgressProcPtr progressProc, void* userData) {
    return runProgress(items, progressProc, std::nullopt, std::nullopt, userData);
}

bool doProgressDialog(const plat::Value& items, ProgressProcPtr progressProc,
                      const std::optional<std::string>& title,
                      const std::optional<std::string>& label, void* userData) {
    MyLog("doProgressDialog::%@", title);
    const bool result = runProgress(items, progressProc, title, label, userData);
    MyLog("...result = %zd", static_cast<long>(result));
    return result;
}

std::shared_ptr<plat::Panel> doModelessDialog(std::string_view nibName, DlgProcPtr setupDlgProc,
                                              DlgProcPtr closeDlgProc, void* userData) {
    // This pointer ends with the function, so the controller lives on only through the panel.
    // Unlike the modal runs, exceptions are not caught here and reach the caller.
    auto controller = std::make_shared<QuorvaneDlgController>();
    return controller->runModeless(nibName, setupDlgProc, closeDlgProc, userData);
}

std::shared_ptr<plat::Window> modalDlgWithNibName(std::string_view nibName) {
    const auto nib = nibWithName(nibName, gBundle.get());
    if (!nib) {
        return nullptr;
    }
    WindowOwner owner;
    const plat::NibLoadResult result = nib->instantiate(owner);
    if (!result) {
        return nullptr;
    }
    // The copy shares ownership, so the window outlives the local owner.
    std::shared_ptr<plat::Window> window = owner.window;
    // A window connected to the outlet wins. Otherwise the first top-level object that is a window
    // is taken.
    for (const auto& object : result.topLevelObjects) {
        if (window) {
            break;
        }
        window = std::dynamic_pointer_cast<plat::Window>(object);
    }
    if (!window) {
        return nullptr;
    }
    localizeWindow(*window);
    plat::Application& app = plat::Application::shared();
    if (window->contentView() != nullptr) {
        setControlHandler(window->contentView(), 1, &app, "stopModal:");
        setControlHandler(window->contentView(), 2, &app, "abortModal:");
    }
    return window;
}

unsigned char getStringFromDialog(const char* nibName, std::span<char> buffer) {
    // Answers as if cancelled. The check must come first, because a string_view cannot be built
    // from a null pointer.
    if (nibName == nullptr) {
        return 2;
    }
    StringDialog dialog{buffer};
    // The codes 0, 1 and 2 fit, but only the low eight bits are kept: a procedure that quits with
    // 256 would come out as 0.
    return static_cast<unsigned char>(doModalDialog(nibName, &getStringSetupProc, &dialog));
}

void setWindowTitle(plat::Window* window, const char* title) {
    if (window != nullptr && title != nullptr) {
        window->setTitle(title);
    }
}

void suspendCursorTracking() {
    withCursorTracking([](host::ICursorTracking& t) { t.SuspendTracking(); });
}

void resumeCursorTracking() {
    withCursorTracking([](host::ICursorTracking& t) { t.ResumeTracking(); });
}

void addKeyEventMonitor() {
    // Cleared before the new monitor exists, so an Escape from an earlier run cannot end the next
    // one.
    sEscKeyPressed = false;
    if (sKeyEventMonitor != 0) {
        plat::Application::shared().removeMonitor(sKeyEventMonitor); // one monitor at a time
    }
    sKeyEventMonitor =
        plat::Application::shared().addLocalKeyMonitor([](const plat::KeyEvent& key) {
            MyLog("keyDown: %@", key.characters);
            // 27 is the ASCII code of Escape. The empty test comes first because front() needs at
            // least one character.
            if (!key.characters.empty() && key.characters.front() == 27) {
                sEscKeyPressed = true;
                return true;
            }
            return false;
        });
}

// Read checkForEscKey before calling this, since removal clears its answer. Without an installed
// monitor nothing changes, so a second call has no effect.
void removeEventMonitor() {
    if (sKeyEventMonitor != 0) {
        plat::Application::shared().removeMonitor(sKeyEventMonitor);
        sKeyEventMonitor = 0;
        sEscKeyPressed = false;
    }
}

bool checkForEscKey() {
    return sEscKeyPressed;
}

} // namespace qv
