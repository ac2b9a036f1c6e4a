/*
 * Gives the time from the system clock, or from a stored fixed value while the flag is set.
 */
#include "platform/core/wallClock.h"

#include <atomic>
#include <chrono>

namespace plat {

namespace {

std::atomic<bool> sFixed{false};
std::atomic<double> sFixedSeconds{0};

} // namespace

double secondsSince1970() {
    if (sFixed.load()) {
        return sFixedSeconds.load();
    }
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(since).count();
}

void setSecondsSince1970ForTesting(std::optional<double> seconds) {
    // The value goes in before the flag that turns it on.
    sFixedSeconds.store(seconds.value_or(0));
    sFixed.store(seconds.has_value());
}

} // namespace plat
