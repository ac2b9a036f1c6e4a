#pragma once

#include "host/CActionComponent.h"

namespace qv {

// The menu actions: the palette's show and hide (checked while the palette is open) and the
// about box.
class MyAction : public host::CActionComponent {
public:
    using CActionComponent::CActionComponent;

    // CActionComponent:
    void UpdateActionStates(host::IActiveContext* ac, host::IActionStateList* list,
                            host::SysPoint mousePoint, host::IPMUnknown* widget) override;
    void DoAction(host::IActiveContext* ac, host::ActionID actionID, host::SysPoint mousePoint,
                  host::IPMUnknown* widget) override;
};

} // namespace qv
