#pragma once

#include "host/Types.h"

#include <cstdint>

namespace host {

// Action states: bit flags of an action-state list entry.
constexpr int16_t kDisabled_Unselected = 0;
constexpr int16_t kEnabledAction = 1;
constexpr int16_t kSelectedAction = 2;

// The actions whose states the host asks a component to update before it shows a menu.
class IActionStateList {
public:
    virtual ~IActionStateList() = default;
    virtual int32_t Length() const = 0;
    virtual ActionID GetNthAction(int32_t n) const = 0;
    virtual int16_t GetNthActionState(int32_t n) const = 0;
    virtual void SetNthActionState(int32_t n, int16_t state) = 0;
    virtual void AddAction(ActionID action, int16_t state) = 0;
};

} // namespace host
