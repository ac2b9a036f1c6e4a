#pragma once

#include "host/IEvent.h"
#include "host/IPMUnknown.h"

namespace host {

// A handler on the event dispatcher's stack. Each operation answers true when it handled the
// event, which ends its way through the stack.
class IEventHandler : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = kIID::kEventHandler;

    virtual bool KeyDown(IEvent* event) = 0;
    virtual bool KeyUp(IEvent* event) = 0;
    virtual bool MouseDown(IEvent* event) = 0;
    virtual bool MouseUp(IEvent* event) = 0;
    virtual bool MouseMove(IEvent* event) = 0;
    virtual bool MouseDrag(IEvent* event) = 0;
};

} // namespace host
