#pragma once

#include "platform/pdf/Object.h"
#include "platform/pdf/streamDecoders.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv::detail {

// A stream's filter chain from its "Filter" and "DecodeParms" (an array of parameters matched
// to the filters by position). Nothing when the entries are of a form we cannot follow, or a
// parameter is out of range: the stream is then kept as it is.
std::optional<std::vector<plat::StreamFilter>> streamFilters(const plat::pdf::Object& stream);

struct DecodedStream {
    std::string data;
    std::int32_t format = 0; // as MyPDFStream::dataFormat
    bool hasData = false;
    bool tooLarge = false; // a limit stopped it
};

// Undoes the chain. A chain we cannot undo, or data that contradicts it, keeps the raw bytes
// (format 3) so nothing is lost; past a limit there is no data.
DecodedStream decodeStreamData(std::span<const std::uint8_t> raw,
                               const std::optional<std::vector<plat::StreamFilter>>& filters,
                               const plat::DecodeLimits& limits);

} // namespace qv::detail
