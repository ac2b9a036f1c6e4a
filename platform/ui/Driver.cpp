#include "platform/ui/Driver.h"

#include "platform/ui/DefaultDriver.h"

namespace plat {

namespace {

std::shared_ptr<Driver>& currentSlot() {
    static std::shared_ptr<Driver> slot = std::make_shared<DefaultDriver>();
    return slot;
}

} // namespace

AlertButton Driver::runAlert(const AlertRequest& request) {
    AlertButton answer = answerAlert(request);
    if (static_cast<std::size_t>(answer) >= request.shownButtons().size()) {
        answer = AlertButton::kFirst;
    }
    transcript_.recordAlert(request, answer);
    return answer;
}

void Driver::beep() {
    transcript_.recordBeep();
}

Driver& Driver::current() {
    return *currentSlot();
}

std::shared_ptr<Driver> Driver::currentShared() {
    return currentSlot();
}

std::shared_ptr<Driver> Driver::install(std::shared_ptr<Driver> driver) {
    if (!driver) {
        driver = std::make_shared<DefaultDriver>();
    }
    std::swap(currentSlot(), driver);
    return driver;
}

} // namespace plat
