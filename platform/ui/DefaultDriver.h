#pragma once

#include "platform/ui/Driver.h"

namespace plat {

// Answers as someone who accepts every default: alerts take their default button; dialogs are
// cancelled (Escape, then an abort), open and save panels cancelled, context menus dismissed;
// a progress window is left to run. Nothing it answers ever waits.
class DefaultDriver : public Driver {
public:
    DefaultDriver() = default;

protected:
    // Driver:
    AlertButton answerAlert(const AlertRequest& request) override;
    bool modalStep(ModalSession& session) override;
};

} // namespace plat
