/*
 * Keeps the list of actions that plug-ins register and passes calls on to the component behind
 * each. Enabled and checked states are stored with the action: UpdateActionStates lets the
 * components refresh them, and PerformAction goes by the stored state without asking again.
 * Exceptions thrown by a component stop here.
 */
#include "host/ActionManager.h"

#include "host/ActionStateList.h"

namespace host {

ActionManager::Action* ActionManager::find(ActionID id) {
    for (Action& a : actions_) {
        if (a.id == id) {
            return &a;
        }
    }
    return nullptr;
}

ErrorCode ActionManager::AddAction(Action action) {
    // Ids are unique: the first registration stays and a second is refused, so find has at most
    // one match.
    if (find(action.id)) {
        return kNotAllowed;
    }
    actions_.push_back(std::move(action));
    return kSuccess;
}

void ActionManager::RemoveActionsOf(PluginID owner) {
    std::erase_if(actions_, [owner](const Action& a) { return a.owner == owner; });
}

void ActionManager::Clear() {
    actions_.clear();
}

int32_t ActionManager::GetActionCount() const {
    return static_cast<int32_t>(actions_.size());
}

const ActionManager::Action* ActionManager::GetNthAction(int32_t n) const {
    if (n < 0 || static_cast<std::size_t>(n) >= actions_.size()) {
        return nullptr;
    }
    return &actions_[static_cast<std::size_t>(n)];
}

const ActionManager::Action* ActionManager::GetAction(ActionID id) const {
    // Shares the one search with the non-const find; nothing is changed, and the result is const
    // again.
    return const_cast<ActionManager*>(this)->find(id);
}

bool ActionManager::IsEnabled(ActionID id) const {
    const Action* a = GetAction(id);
    return a && a->enabled;
}

bool ActionManager::IsChecked(ActionID id) const {
    const Action* a = GetAction(id);
    return a && a->checked;
}

ErrorCode ActionManager::PerformAction(IActiveContext* ac, ActionID id, SysPoint mousePoint,
                                       IPMUnknown* widget) {
    Action* action = find(id);
    if (!action) {
        return kInvalidItem;
    }
    if (!action->enabled) {
        return kNotAllowed;
    }
    // Hold the component: the action may remove itself while it runs.
    InterfacePtr<IActionComponent> component = action->component;
    if (!component) {
        return kFailure;
    }
    try {
        // From here on the action pointer is not used: the component may add or remove actions,
        // which can leave it dangling.
        component->DoAction(ac, id, mousePoint, widget);
    } catch (...) {
        return kFailure;
    }
    return kSuccess;
}

void ActionManager::UpdateActionStates(IActiveContext* ac, SysPoint mousePoint,
                                       IPMUnknown* widget) {
    // Components are collected once each, however many actions they own, and held before the first
    // call, so changes to actions_ during a call do not disturb the outer loop.
    std::vector<InterfacePtr<IActionComponent>> components;
    for (const Action& a : actions_) {
        bool seen = !a.component;
        for (const auto& c : components) {
            seen = seen || c.get() == a.component.get();
        }
        if (!seen) {
            components.push_back(a.component);
        }
    }
    for (const auto& component : components) {
        ActionStateList list;
        for (const Action& a : actions_) {
            if (a.component.get() == component.get()) {
                // The list starts from the present states, so an action the component leaves alone
                // keeps its state.
                int16_t state = a.enabled ? kEnabledAction : kDisabled_Unselected;
                if (a.checked) {
                    state = static_cast<int16_t>(state | kSelectedAction);
                }
                list.AddAction(a.id, state);
            }
        }
        try {
            component->UpdateActionStates(ac, &list, mousePoint, widget);
        } catch (...) {
            continue; // states stay as they were
        }
        for (int32_t i = 0; i < list.Length(); ++i) {
            // Looked up again by id, because the component may have removed the action during its
            // call.
            Action* a = find(list.GetNthAction(i));
            // A component sets only the states of its own actions.
            if (a && a->component.get() == component.get()) {
                int16_t state = list.GetNthActionState(i);
                a->enabled = (state & kEnabledAction) != 0;
                // An action that is not checkable stays unchecked even when the component sets
                // kSelectedAction.
                a->checked = a->checkable && (state & kSelectedAction) != 0;
            }
        }
    }
}

} // namespace host
