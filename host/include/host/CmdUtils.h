#pragma once

#include "host/Command.h"
#include "host/ICommandSequence.h"

namespace host::CmdUtils {

// Processes the command at once. Returns its error code and sets the global error code to it.
// Null gives kFailure.
ErrorCode ProcessCommand(Command* cmd);

// Begins a sequence; nested sequences merge into the outermost, whose end makes the step.
ICommandSequence* BeginCommandSequence();
// Ends a sequence begun here; null is ignored.
void EndCommandSequence(ICommandSequence* sequence);

} // namespace host::CmdUtils
