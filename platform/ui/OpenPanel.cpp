/*
 * Runs the panel by passing it to the current driver and turning the answer into paths and a
 * result code.
 */
#include "platform/ui/OpenPanel.h"

#include "platform/ui/Driver.h"

namespace plat {

long OpenPanel::runModal() {
    auto driver = Driver::currentShared();
    auto answer = driver->runOpenPanel(*this);
    paths_.clear();
    if (!answer || answer->empty()) {
        setChosen(std::nullopt);
        return kCancel;
    }
    paths_ = std::move(*answer);
    if (!multiple_) {
        // The answer is not empty here, so this only drops extra paths.
        paths_.resize(1);
    }
    setChosen(paths_.front());
    return kOK;
}

} // namespace plat
