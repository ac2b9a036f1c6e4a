#pragma once

// The key and draw handlers that run while the palette is open. They arrive with their own
// components (the key handler and the draw handler); until then starting and stopping them
// does nothing.
namespace qv {

// Pushes the key handler onto the host's event dispatcher; 0.
int startEventHandler();
// Removes it again; 0.
int stopEventHandler();
// Registers the draw handler for the layout views' draw events.
void startDrawHandler();
void stopDrawHandler();

} // namespace qv
