#pragma once

#include "platform/core/Value.h"

namespace plat {
class Panel;
class ProgressIndicator;
class TextField;
} // namespace plat

// Work driven by timers of the main run loop. Main thread only.
namespace qv {

using TimerProc = void (*)(void* userData);

// Calls the procedure with the user data once, `delay` seconds from now (a negative delay counts
// as 0), from the run loop in its default mode: never inside this call. A null procedure is
// never called. An exception from the procedure is shown in an alert.
void runTimerProc(TimerProc procedure, double delay, void* userData);

// One item of a progress run; false ends the run.
using ProgressItemProc = bool (*)(const plat::Value& item, plat::Panel& panel,
                                  plat::TextField* field, void* userData);

// Runs the panel modally while a 1 ms timer (common modes, so it fires in the modal run) hands
// the procedure one item of the array per tick, advancing the bar by one first. The bar runs
// from 0 to the number of items minus 1. The run ends at the tick after the last item, or when
// the procedure answers false; then the panel is hidden and the timer invalidated. An exception
// from the procedure ends the run the same way and is then passed on. Field and bar may be null.
void runProgressWithArray(const plat::Value& items, ProgressItemProc procedure, plat::Panel& panel,
                          plat::TextField* field, plat::ProgressIndicator* bar, void* userData);

} // namespace qv
