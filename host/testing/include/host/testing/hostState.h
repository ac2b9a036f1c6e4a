#pragma once

// The fault switches (`faults()`) and the record type `LabelWrite` are the host's own, declared
// with the hooks that production code calls; tests set and read them through this header.
#include "host/Types.h"
#include "host/testing/faults.h"

#include <vector>

// The host state tests start from and look at: reset, command counts and the label spy.
namespace host::testing {

// Faults off, counters and spy cleared, every document closed, history empty.
void resetHost();

// Commands processed per class (successful or not).
int32_t commandCount(ClassID classID);
// How often plug-ins suspended and resumed the host's cursor tracking since the last reset.
int32_t cursorTrackingSuspends();
int32_t cursorTrackingResumes();
// Every label write since the last reset. Read it on the thread that writes labels.
const std::vector<LabelWrite>& labelWrites();
// Every responder signal since the last reset, in order.
std::vector<ResponderSignal> responderSignals();

} // namespace host::testing
