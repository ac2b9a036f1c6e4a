#include "pdf/flateCompression.h"

#include <limits>
#include <new>

#include <zlib.h>

namespace qv {

std::optional<std::string> compressedData(std::string_view data) {
    if (data.size() > std::numeric_limits<uLong>::max()) {
        return std::nullopt;
    }
    const auto sourceLength = static_cast<uLong>(data.size());
    uLongf length = compressBound(sourceLength) + 4;
    std::string out;
    try {
        out.resize(length);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    const int result = compress(reinterpret_cast<Bytef*>(out.data()), &length,
                                reinterpret_cast<const Bytef*>(data.data()), sourceLength);
    if (result != Z_OK) {
        return std::nullopt;
    }
    out.resize(length);
    return out;
}

} // namespace qv
