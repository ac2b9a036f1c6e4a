#include "platform/ui/DefaultDriver.h"

namespace plat {

AlertButton DefaultDriver::answerAlert(const AlertRequest&) {
    return AlertButton::kFirst;
}

} // namespace plat
