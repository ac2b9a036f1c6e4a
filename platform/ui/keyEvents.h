#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Keys and modifier flags of key events.
namespace plat {

// Modifier keys, as event flags and key-equivalent masks carry them.
enum class ModifierFlags : uint32_t {
    kNone = 0,
    kShift = 1u << 17,
    kControl = 1u << 18,
    kOption = 1u << 19,
    kCommand = 1u << 20,
};
constexpr ModifierFlags operator|(ModifierFlags a, ModifierFlags b) {
    return static_cast<ModifierFlags>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr bool hasModifier(ModifierFlags set, ModifierFlags flag) {
    return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) != 0;
}

// The characters of special keys.
inline constexpr std::string_view kReturnKey = "\r";
inline constexpr std::string_view kEscapeKey = "\x1b";
inline constexpr std::string_view kTabKey = "\t";

// The device-independent part of modifier flags (the upper 16 bits).
inline constexpr uint32_t kDeviceIndependentModifierFlagsMask = 0xffff0000u;

enum class EventType { kKeyDown, kKeyUp };

// A key event: the characters it produces, the characters of the key without its modifiers
// (as a key equivalent reads it: Shift-a is "A" and "a"), its modifier flags and its type.
struct KeyEvent {
    std::string characters;
    ModifierFlags modifiers = ModifierFlags::kNone;
    // Empty: the same as `characters`.
    std::string charactersIgnoringModifiers = {};
    EventType type = EventType::kKeyDown;

    const std::string& ignoringModifiers() const {
        return charactersIgnoringModifiers.empty() ? characters : charactersIgnoringModifiers;
    }
    uint32_t deviceIndependentFlags() const {
        return static_cast<uint32_t>(modifiers) & kDeviceIndependentModifierFlagsMask;
    }
};

// A mouse event of a tracking rectangle: its tag and the user data given with it.
struct MouseEvent {
    long trackingNumber = 0;
    long userData = 0;
};

} // namespace plat
