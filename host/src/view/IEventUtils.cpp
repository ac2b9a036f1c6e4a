/*
 * Answers IsHostKeyEvent from a stored flag, or false for a null event, through one shared
 * instance.
 */
#include "host/IEventUtils.h"

#include "faults.h"

namespace host {

bool IEventUtils::IsHostKeyEvent(const IEvent* event) const {
    return event != nullptr && answer_;
}

IEventUtils* GetEventUtils() {
    static IEventUtils utils;
    return testing::faults().noEventUtils ? nullptr : &utils;
}

} // namespace host
