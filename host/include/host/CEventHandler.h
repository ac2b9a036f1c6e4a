#pragma once

#include "host/CPMUnknown.h"
#include "host/IEventHandler.h"

namespace host {

// The base of event handlers: every event is left unhandled unless a subclass says otherwise.
class CEventHandler : public CPMUnknown<IEventHandler> {
public:
    using CPMUnknown::CPMUnknown;

    bool KeyDown(IEvent*) override { return false; }
    bool KeyUp(IEvent*) override { return false; }
    bool MouseDown(IEvent*) override { return false; }
    bool MouseUp(IEvent*) override { return false; }
    bool MouseMove(IEvent*) override { return false; }
    bool MouseDrag(IEvent*) override { return false; }
};

} // namespace host
