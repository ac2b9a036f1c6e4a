#pragma once

#include "palette/MyDrawData.h"

#include <optional>
#include <string>
#include <vector>

namespace host {
class IGraphicsPort;
}

// The key and draw handlers that run while the palette is open (the palette controller starts
// them when it opens and stops them when it closes). Main thread only.
namespace qv {

// Pushes the execution context's event handler (MyEventHandler) onto the host's event
// dispatcher; nothing when either is missing. 0.
int startEventHandler();
// Removes it again; harmless when it is not there. 0.
int stopEventHandler();
// Makes the draw handler (one at a time), registers it for the layout views' draw events and
// redraws every open document; nothing without the host's draw-event dispatcher.
void startDrawHandler();
// Unregisters and drops the handler, then redraws every open document so the labels go at
// once; only the redraw when there is no handler.
void stopDrawHandler();

// The event name the running draw handler registered for the code; nothing without one.
std::optional<std::string> eventStrForMsg(int code);
// Logs "drawOMRFrame: %d" and draws the eight OMR marks (omrMarks) of each entry's item in
// black at its bounds through the port; nothing is drawn without a port.
void drawOMRFrames(const std::vector<MyDrawData>& frames, host::IGraphicsPort* port);

} // namespace qv
