#pragma once

#include "platform/ui/AlertRequest.h"
#include "platform/ui/Transcript.h"

#include <memory>

namespace plat {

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

private:
    Transcript transcript_;
};

} // namespace plat
