/*
 * Picks the titles an alert shows and leaves the stored list unchanged: four given titles yield
 * the first three.
 */
#include "platform/ui/AlertRequest.h"

namespace plat {

std::vector<std::string> AlertRequest::shownButtons() const {
    if (buttons.empty()) {
        return {"OK"};
    }
    std::vector<std::string> shown(
        buttons.begin(),
        buttons.begin() + static_cast<std::ptrdiff_t>(std::min(buttons.size(), kMaxButtons)));
    return shown;
}

} // namespace plat
