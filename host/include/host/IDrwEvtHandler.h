#pragma once

#include "host/IPMUnknown.h"

namespace host {

class IDrwEvtDispatcher;

// A handler of draw events (0x161E). It registers itself for the codes it wants.
class IDrwEvtHandler : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = kIID::kDrwEvtHandler;

    virtual void Register(IDrwEvtDispatcher* dispatcher) = 0;
    virtual void UnRegister(IDrwEvtDispatcher* dispatcher) = 0;
    // False lets the host go on drawing as usual.
    virtual bool HandleDrawEvent(ClassID eventID, void* eventData) = 0;
};

} // namespace host
