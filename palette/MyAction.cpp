/*
 * Connects the menu to the palette and the about box. The host asks for action states through one
 * method and runs a chosen action through the other; both look at the global panel controller or
 * its class, so the check mark follows the palette itself and no flag is kept here.
 */
#include "palette/MyAction.h"

#include "foundation/alerts.h"
#include "host/IActionStateList.h"
#include "palette/QuorvanePanelController.h"
#include "palette/aboutBox.h"
#include "palette/plugInIDs.h"

#include <exception>

namespace qv {

void MyAction::UpdateActionStates(host::IActiveContext*, host::IActionStateList* list,
                                  host::SysPoint, host::IPMUnknown*) {
    if (list == nullptr) {
        return;
    }
    // The controller exists only while its palette is open.
    const auto state = static_cast<std::int16_t>(host::kEnabledAction |
                                                 (sPanelController ? host::kSelectedAction : 0));
    // The list may hold other actions, whose states are left as they are.
    for (std::int32_t i = 0; i < list->Length(); ++i) {
        if (list->GetNthAction(i) == kShowPaletteAction) {
            list->SetNthActionState(i, state);
        }
    }
}

void MyAction::DoAction(host::IActiveContext*, host::ActionID actionID, host::SysPoint,
                        host::IPMUnknown*) {
    // An exception ends here as a message box instead of passing into the host.
    try {
        if (actionID == kShowPaletteAction) {
            QuorvanePanelController::Class::showOrHide();
        } else if (actionID == kAboutAction) {
            doAbout(nullptr);
        }
    } catch (const std::exception& e) {
        msgBox(e);
    }
}

} // namespace qv
