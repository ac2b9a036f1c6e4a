/*
 * Stores bindings from context, key and modifiers to an action in a flat list, and runs the bound
 * action through the application's action manager.
 */
#include "host/IShortcutManager.h"

#include "faults.h"
#include "host/Application.h"

#include <algorithm>

namespace host {

void IShortcutManager::AddShortcut(const std::string& context, VirtualKey key, int32_t modifiers,
                                   ActionID action) {
    // Any old binding goes first, so the latest one wins and the lookup may stop at its first
    // match.
    std::erase_if(bindings_, [&](const Binding& b) {
        return b.context == context && b.key == key && b.modifiers == modifiers;
    });
    bindings_.push_back({context, key, modifiers, action});
}

ActionID IShortcutManager::GetActionForShortcut(const std::string& context, VirtualKey key,
                                                int32_t modifiers) const {
    for (const Binding& b : bindings_) {
        if (b.context == context && b.key == key && b.modifiers == modifiers) {
            return b.action;
        }
    }
    // Zero stands for no binding, which PerformShortcut reports as kInvalidItem; otherwise it
    // returns the action's own result.
    return 0;
}

ErrorCode IShortcutManager::PerformShortcut(const std::string& context, VirtualKey key,
                                            int32_t modifiers) {
    const ActionID action = GetActionForShortcut(context, key, modifiers);
    if (action == 0) {
        return kInvalidItem;
    }
    return GetApplication().actionManager().PerformAction(nullptr, action);
}

// Key presses look up their shortcut in this context, so bindings added under another name are not
// reached that way.
std::optional<std::string> currentShortcutContext() {
    if (testing::faults().noShortcutContext) {
        return std::nullopt;
    }
    return std::string("Default");
}

} // namespace host
