#pragma once

#include "platform/ui/Driver.h"

namespace plat {

// Answers as someone who accepts every default: alerts take their default button. Nothing it
// answers ever waits.
class DefaultDriver : public Driver {
public:
    DefaultDriver() = default;

protected:
    // Driver:
    AlertButton answerAlert(const AlertRequest& request) override;
};

} // namespace plat
