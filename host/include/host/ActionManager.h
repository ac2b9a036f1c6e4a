#pragma once

#include "host/IActionComponent.h"
#include "host/InterfacePtr.h"

#include <string>
#include <vector>

namespace host {

// The host's actions and their menu entries: {ID, name, enabled, checked}, each performed by
// an action component. Main thread only.
class ActionManager {
public:
    struct Action {
        ActionID id = 0;
        std::string name; // the menu title's string-table key
        bool enabled = true;
        bool checked = false;
        bool checkable = false;
        InterfacePtr<IActionComponent> component;
        PluginID owner = 0;
    };

    // kNotAllowed when the ID is taken.
    ErrorCode AddAction(Action action);
    void RemoveActionsOf(PluginID owner);
    void Clear();

    int32_t GetActionCount() const;
    // The n-th action in menu order, or null.
    const Action* GetNthAction(int32_t n) const;
    const Action* GetAction(ActionID id) const;
    bool IsEnabled(ActionID id) const;
    bool IsChecked(ActionID id) const;

    // Performs an enabled action through its component: kInvalidItem for an unknown action,
    // kNotAllowed for a disabled one, kFailure when the component throws.
    ErrorCode PerformAction(IActiveContext* ac, ActionID id, SysPoint mousePoint = {},
                            IPMUnknown* widget = nullptr);
    // Asks every component for the states of its actions (as before showing a menu): each gets
    // a list of its actions with their current states and may change them; 1 = enabled,
    // 2 = selected (a check mark, kept only for checkable actions).
    void UpdateActionStates(IActiveContext* ac, SysPoint mousePoint = {},
                            IPMUnknown* widget = nullptr);

private:
    Action* find(ActionID id);
    std::vector<Action> actions_;
};

} // namespace host
