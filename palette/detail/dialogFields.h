#pragma once

#include <cstdint>
#include <optional>

namespace plat {
class Window;
}

// Reading the number fields of the palette's small dialogs, and refusing what they hold.
namespace qv::detail {

// The beep of a refused OK: the field gets the focus and the dialog stays open.
void refuseField(plat::Window* window, long tag);

// The field's leading integer when it fits 32 bits; nil for a larger one, which would
// otherwise wrap into some other number.
std::optional<std::int32_t> int32Field(plat::Window* window, long tag);

} // namespace qv::detail
