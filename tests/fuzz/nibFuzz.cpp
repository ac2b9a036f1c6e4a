// Fuzz target for the nib reader: the XML text of a dialog's views, tabs and menus.

#include "platform/ui/Nib.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::NibLimits limits;
    limits.maxObjects = 2000;
    std::string error;
    const auto nib = plat::Nib::fromText(
        std::string_view(reinterpret_cast<const char*>(data), size), error, limits);
    if (!nib && error.empty()) {
        __builtin_trap(); // a refusal says why
    }
    return 0;
}
