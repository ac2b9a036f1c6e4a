// Fuzz target for the host's resource definitions of a plug-in (bosses, add-ins, services,
// menus): a definition parses, or is refused with a message.

#include "host/HostResources.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto resources = host::HostResources::parse(
        std::string_view(reinterpret_cast<const char*>(data), size), {}, error);
    if (!resources && error.empty()) {
        __builtin_trap();
    }
    return 0;
}
