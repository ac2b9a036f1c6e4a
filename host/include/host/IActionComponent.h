#pragma once

#include "host/IPMUnknown.h"
#include "host/SysPoint.h"

namespace host {

class IActiveContext;
class IActionStateList;

// A plug-in component that performs menu actions and reports their states.
class IActionComponent : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = kIID::kActionComponent;
    virtual void UpdateActionStates(IActiveContext* ac, IActionStateList* list, SysPoint mousePoint,
                                    IPMUnknown* widget) = 0;
    virtual void DoAction(IActiveContext* ac, ActionID actionID, SysPoint mousePoint,
                          IPMUnknown* widget) = 0;
};

} // namespace host
