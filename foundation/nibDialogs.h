#pragma once

#include "foundation/ControlProperties.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace plat {
class ActionTarget;
class Control;
class Panel;
class Value;
class View;
class Window;
} // namespace plat

// The nib dialog framework: every dialog is a nib in gBundle whose panel is run by
// QuorvaneDlgController, with OK as tag 1 and Cancel as tag 2. Main thread only; one progress
// run at a time. Only the UI plug-in has it.
namespace qv {

// Runs the nib modally: 1 OK, 2 cancelled (Cancel, Escape, an aborted run, a nib that does not
// load, a missing panel), 0 when a std::exception ended the run (its text is shown), any other
// value the code given to quitModalDialog. Cursor tracking is suspended for the run and resumed
// on every way out; exceptions of other kinds pass on after that.
long doModalDialog(std::string_view nibName, DlgProcPtr dlgProc, void* userData);
// Ends the running modal loop with the code (the window is not consulted).
void quitModalDialog(plat::Window* window, long code);
// The view with the tag in the window's content view; null when none.
plat::View* getControl(plat::Window* window, long tag);
// Installs the procedure through the dialog controller, the delegate of the control's window;
// nothing when the window has no such delegate.
void setControlHandler(plat::Control* control, ControlProcPtr controlProc, void* userData);
// The control with the tag inside the view gets the target (not owned) and the action.
void setControlHandler(plat::View* view, long tag, plat::ActionTarget* target,
                       const std::string& action);
// A progress run over the items with the nib "Progress": true when every item was handed to the
// procedure. A std::exception ends it with its text shown and false.
bool doProgressDialog(const plat::Value& items, ProgressProcPtr progressProc, void* userData);
// The same with a panel title and a label (nil: empty), logged before and after.
bool doProgressDialog(const plat::Value& items, ProgressProcPtr progressProc,
                      const std::optional<std::string>& title,
                      const std::optional<std::string>& label, void* userData);
// Loads the nib and shows its panel without a modal run; the panel keeps its controller until
// it closes. Nil when the nib does not load.
std::shared_ptr<plat::Panel> doModelessDialog(std::string_view nibName, DlgProcPtr setupDlgProc,
                                              DlgProcPtr closeDlgProc, void* userData);
// The nib's window, translated, with OK stopping and Cancel aborting the application's modal
// loop, for the caller to run; nil when the nib holds no window.
std::shared_ptr<plat::Window> modalDlgWithNibName(std::string_view nibName);
// A dialog that edits the buffer's text in control 4; OK copies a text of fewer than 200
// characters back (when it fits the buffer with its terminating zero). The dialog's result.
unsigned char getStringFromDialog(const char* nibName, std::span<char> buffer);
void setWindowTitle(plat::Window* window, const char* title);
// Suspend and resume the host's cursor tracking; nothing when the host offers none.
void suspendCursorTracking();
void resumeCursorTracking();
// The Escape-key monitor of progress runs: a local key monitor that notes Escape (and swallows
// it); removing it forgets the note. checkForEscKey answers whether Escape was pressed.
void addKeyEventMonitor();
void removeEventMonitor();
bool checkForEscKey();

} // namespace qv
