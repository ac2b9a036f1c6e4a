#pragma once

#include "platform/ui/AlertRequest.h"
#include "platform/ui/Transcript.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace plat {

class Menu;
class ModalSession;
class OpenPanel;
class SavePanel;
class View;
class Window;

// Answers the user interface in place of a person. Whatever the UI needs answered goes through
// the process's current driver; the driver records it in its transcript. Subclasses decide the
// answers: DefaultDriver takes the default everywhere, ScriptedDriver follows a script and
// reports anything unexpected.
//
// The UI runs on the main thread only; the current driver is not guarded.
class Driver {
public:
    virtual ~Driver() = default;
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;

    // Shows the alert to the driver, records it with its answer and returns the answer. An
    // answer naming a button the alert does not have counts as the default button.
    AlertButton runAlert(const AlertRequest& request);
    // The system beep.
    void beep();

    // One step of the person while a modal run or session for a window goes on; true when the
    // driver did something (clicked, typed, waited). False lets the run wait for its timers.
    bool stepModal(ModalSession& session);
    // A modal run began or ended: the window and its control values go into the transcript.
    void modalRunBegan(const Window& window);
    void modalRunEnded(const Window& window, long response);
    // The chosen path, or nothing for Cancel.
    std::optional<std::string> runSavePanel(const SavePanel& panel);
    std::optional<std::vector<std::string>> runOpenPanel(const OpenPanel& panel);
    // The index of the item chosen, or nothing when the menu is dismissed.
    std::optional<long> runContextMenu(const Menu& menu);
    // Something went wrong in the UI itself (a modal run that cannot end): recorded as an error.
    virtual void reportError(const std::string& what);

    Transcript& transcript() { return transcript_; }
    const Transcript& transcript() const { return transcript_; }

    // The process's driver; a DefaultDriver until another is installed.
    static Driver& current();
    // The same, shared, for callers that must keep it alive while a driver may be replaced.
    static std::shared_ptr<Driver> currentShared();
    // Installs a driver and returns the previous one (nullptr installs a fresh DefaultDriver).
    static std::shared_ptr<Driver> install(std::shared_ptr<Driver> driver);

protected:
    Driver() = default;

    // Driver hooks.
    virtual AlertButton answerAlert(const AlertRequest& request) = 0;
    virtual bool modalStep(ModalSession& session);
    virtual std::optional<std::string> answerSavePanel(const SavePanel& panel);
    virtual std::optional<std::vector<std::string>> answerOpenPanel(const OpenPanel& panel);
    virtual std::optional<long> answerContextMenu(const Menu& menu);

private:
    Transcript transcript_;
};

} // namespace plat
