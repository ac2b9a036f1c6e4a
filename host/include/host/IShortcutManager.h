#pragma once

#include "host/IEvent.h"
#include "host/Types.h"

#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace host {

// The shortcut manager (0xD203): which key with which modifier codes performs which action,
// per shortcut context. Main thread only.
class IShortcutManager {
public:
    static constexpr PMIID kDefaultIID = 0xD203;

    void AddShortcut(const std::string& context, VirtualKey key, int32_t modifiers,
                     ActionID action);
    // 0 when nothing is bound.
    ActionID GetActionForShortcut(const std::string& context, VirtualKey key,
                                  int32_t modifiers) const;
    bool IsShortcutBound(const std::string& context, VirtualKey key, int32_t modifiers) const {
        return GetActionForShortcut(context, key, modifiers) != 0;
    }
    // Performs the bound action through the action manager; kInvalidItem when none is bound.
    ErrorCode PerformShortcut(const std::string& context, VirtualKey key, int32_t modifiers);
    void Clear() { bindings_.clear(); }

private:
    struct Binding {
        std::string context;
        VirtualKey key;
        int32_t modifiers;
        ActionID action;
    };
    std::vector<Binding> bindings_;
};

// The current shortcut context (host utility 0x1610B): "Default", or nothing when a fault
// switch withholds it.
std::optional<std::string> currentShortcutContext();

} // namespace host
