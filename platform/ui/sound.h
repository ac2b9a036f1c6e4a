#pragma once

namespace plat {

// The system beep: heard by the current driver, recorded in its transcript.
void beep();

} // namespace plat
