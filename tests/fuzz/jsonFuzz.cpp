// Fuzz target for the JSON reader and writer: a text that reads is written, and that text
// reads back.

#include "platform/core/Value.h"
#include "platform/core/json.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::JsonLimits limits;
    limits.maxDepth = 64;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto value = plat::readJson(text, true, &error, limits);
    if (!value) {
        if (error.empty()) {
            __builtin_trap(); // a refusal says why
        }
        return 0;
    }
    if (const auto written = plat::writeJson(*value, plat::JsonWriteOptions{size % 2 == 0})) {
        if (!plat::readJson(*written, false, nullptr, limits)) {
            __builtin_trap();
        }
    }
    return 0;
}
