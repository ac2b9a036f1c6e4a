#pragma once

#include "host/Types.h"

#include <cstdint>

namespace host {

// Modifier codes of key events and shortcuts; Shift has none.
namespace kModifier {
constexpr int32_t kNone = 0;
constexpr int32_t kCommand = 1;
constexpr int32_t kOption = 8;
constexpr int32_t kControl = 16;
} // namespace kModifier

// A key: the upper-case form of its character (letters A-Z fold; every other character is
// its own key).
using VirtualKey = int32_t;
VirtualKey virtualKeyFor(char16_t character);

// One key event as the event dispatcher offers it to its handlers.
class IEvent {
public:
    IEvent(char16_t character, int32_t modifiers)
        : char_(character), modifiers_(modifiers), key_(virtualKeyFor(character)) {}

    char16_t GetChar() const { return char_; }
    VirtualKey GetVirtualKey() const { return key_; }
    // kModifier codes added together.
    int32_t GetModifiers() const { return modifiers_; }

private:
    char16_t char_;
    int32_t modifiers_;
    VirtualKey key_;
};

} // namespace host
