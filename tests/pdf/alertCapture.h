#pragma once

#include "platform/ui/DefaultDriver.h"
#include "platform/ui/ScopedDriver.h"

#include <memory>
#include <string>
#include <vector>

namespace qv {

// Captures the alerts the engine shows while it lives: a fresh driver answers them and its
// transcript keeps their messages.
class AlertCapture {
public:
    std::vector<std::string> texts() const {
        std::vector<std::string> out;
        for (const auto& alert : driver_->transcript().alerts()) {
            out.push_back(alert.message);
        }
        return out;
    }

private:
    std::shared_ptr<plat::DefaultDriver> driver_ = std::make_shared<plat::DefaultDriver>();
    plat::ScopedDriver scope_{driver_};
};

} // namespace qv
