/*
 * Ends a modal session for a driver that gives no answer, or declines when a progress indicator
 * sits at any depth below the content view. The step count kept in the session limits Escape to
 * one attempt: a further step, or an Escape for which sendKeyEvent returns false, aborts the run.
 */
#include "platform/ui/detail/modalAnswers.h"

#include "platform/ui/Application.h"
#include "platform/ui/Driver.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/Window.h"

namespace plat::detail {

namespace {

bool hasProgressIndicator(const View& view) {
    for (const auto& v : view.subviews()) {
        if (dynamic_cast<const ProgressIndicator*>(v.get()) != nullptr ||
            hasProgressIndicator(*v)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool cancelModalWindow(Driver& driver, ModalSession& session) {
    Window& window = session.window();
    if (window.contentView() != nullptr && hasProgressIndicator(*window.contentView())) {
        return false;
    }
    Application& app = Application::shared();
    // Counted before the test: a session at zero steps reaches 1 and gets the Escape, one that
    // reaches 2 goes straight to the abort. A progress window returns earlier and uses up no step.
    session.countDriverStep();
    if (session.driverSteps() == 1) {
        driver.transcript().recordNote("cancel \"" + window.title() + "\" with Escape");
        if (app.sendKeyEvent({std::string(kEscapeKey)})) {
            return true;
        }
    }
    driver.transcript().recordNote("abort \"" + window.title() + "\"");
    app.abortModal();
    return true;
}

} // namespace plat::detail
