#pragma once

#include "host/CEventHandler.h"

namespace qv {

// The key handler on the host's event dispatcher while the palette is open: a digit typed into
// the front layout view becomes the frame number of every selected page item (one digit per
// key: "1" then "2" gives 2). The numbers go straight into the items' data nodes, outside any
// command, so no undo step records them.
class MyEventHandler : public host::CEventHandler {
public:
    using CEventHandler::CEventHandler;

    // CEventHandler: true when the key set frame numbers.
    bool KeyDown(host::IEvent* event) override;
    // Mouse events are the host's.
    bool MouseDown(host::IEvent*) override { return false; }
    bool MouseUp(host::IEvent*) override { return false; }
    bool MouseMove(host::IEvent*) override { return false; }
    bool MouseDrag(host::IEvent*) override { return false; }
};

} // namespace qv
