/*
 * Gives the first button for alerts and passes modal steps to the shared cancelling helper.
 */
#include "platform/ui/DefaultDriver.h"

#include "platform/ui/detail/modalAnswers.h"

namespace plat {

AlertButton DefaultDriver::answerAlert(const AlertRequest&) {
    return AlertButton::kFirst;
}

bool DefaultDriver::modalStep(ModalSession& session) {
    return detail::cancelModalWindow(*this, session);
}

} // namespace plat
