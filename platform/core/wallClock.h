#pragma once

#include <optional>

namespace plat {

// The wall clock: seconds since 1970-01-01 00:00:00 UTC (fractions allowed) by the system clock,
// or the time a test set. Unlike the run loop's clock it is never virtual on its own. Any thread.
double secondsSince1970();
// Stops the clock at the time given (nothing: the system clock again). Tests only.
void setSecondsSince1970ForTesting(std::optional<double> seconds);

} // namespace plat
