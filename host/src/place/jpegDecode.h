#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace host::detail {

// Decodes a whole JPEG into cairo ARGB32 words (opaque). The size was checked beforehand;
// false with a message from libjpeg on damaged data or a size other than expected.
bool decodeJpeg(const std::string& bytes, int32_t width, int32_t height, std::size_t maxMemory,
                std::vector<uint32_t>& argb, std::string& why);

} // namespace host::detail
