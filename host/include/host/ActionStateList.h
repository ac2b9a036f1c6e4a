#pragma once

#include "host/IActionStateList.h"

#include <vector>

namespace host {

// The host's action-state list: entries {action, state} in the order they were added.
// Out-of-range indexes read as action 0, state 0 and are ignored on write.
class ActionStateList final : public IActionStateList {
public:
    int32_t Length() const override;
    ActionID GetNthAction(int32_t n) const override;
    int16_t GetNthActionState(int32_t n) const override;
    void SetNthActionState(int32_t n, int16_t state) override;
    void AddAction(ActionID action, int16_t state) override;

private:
    struct Entry {
        ActionID action;
        int16_t state;
    };
    const Entry* at(int32_t n) const;
    std::vector<Entry> entries_;
};

} // namespace host
