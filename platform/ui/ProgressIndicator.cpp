/*
 * Stores a bar's value, clamped to its bounds.
 */
#include "platform/ui/ProgressIndicator.h"

#include <algorithm>

namespace plat {

void ProgressIndicator::setDoubleValue(double v) {
    // std::clamp needs min <= max, so crossed bounds store v unchanged.
    value_ = max_ >= min_ ? std::clamp(v, min_, max_) : v;
}

} // namespace plat
