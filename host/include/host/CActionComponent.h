#pragma once

#include "host/CPMUnknown.h"
#include "host/IActionComponent.h"

namespace host {

// The SDK's base of an action component: it leaves every state as the host set it and does
// nothing; subclasses override what they handle.
class CActionComponent : public CPMUnknown<IActionComponent> {
public:
    using CPMUnknown::CPMUnknown;

    // IActionComponent:
    void UpdateActionStates(IActiveContext*, IActionStateList*, SysPoint, IPMUnknown*) override {}
    void DoAction(IActiveContext*, ActionID, SysPoint, IPMUnknown*) override {}
};

} // namespace host
