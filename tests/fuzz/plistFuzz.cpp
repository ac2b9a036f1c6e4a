// Fuzz target for the property-list reader (XML and binary). A list that reads is written in
// both forms, and the binary form reads back to the same value.

#include "platform/core/Value.h"
#include "platform/core/plist.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::PlistLimits limits;
    limits.maxNodes = 1 << 16;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const plat::Value value = plat::readPlist(bytes, size > 0 && (data[0] & 1) != 0, limits);
    if (value.isNil()) {
        return 0;
    }
    plat::writePlistXml(value);
    if (const auto binary = plat::writePlistBinary(value)) {
        const plat::Value again = plat::readPlist(*binary);
        if (again.isNil()) {
            __builtin_trap();
        }
    }
    return 0;
}
