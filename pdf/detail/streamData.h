#pragma once

#include "platform/pdf/Object.h"
#include "platform/pdf/streamDecoders.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qv {
class MyPDFObj;
class MyPDFStream;
} // namespace qv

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

// What all undecoded streams of one loaded file may still decode to, shared by them.
struct DecodeBudget {
    std::atomic<std::size_t> used{0};
    std::size_t cap = 0;
};

// A stream's bytes as the file held them, kept until someone asks for the data.
struct UndecodedData {
    std::vector<std::uint8_t> raw;
    std::optional<std::vector<plat::StreamFilter>> filters;
    plat::DecodeLimits limits;
    std::shared_ptr<DecodeBudget> budget;
};

// Decodes within the stream's own limit and what is left of its file's budget; past either
// there is no data (tooLarge).
DecodedStream decodeUndecoded(const UndecodedData& undecoded);

// Decodes the undecoded ones among streams on the operation queue, each into its own stream;
// those a limit stopped are left empty, with one alert for all of them.
void decodeStreams(const std::vector<std::shared_ptr<MyPDFStream>>& streams);

// Decoded streams among objects compressed on the operation queue, a batch per task, before
// they are written; each gets the bytes the writer alone would make. A batch that fails leaves
// its streams to the writer.
void compressStreams(const std::vector<std::shared_ptr<MyPDFObj>>& objects);

} // namespace qv::detail
