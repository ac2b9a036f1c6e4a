// Fuzz target for the stream filter chain. The input opens with a small header choosing the
// filters and their parameters; the rest is the stream data.
//   byte 0: number of filters (low two bits)
//   per filter, 4 bytes: filter name, predictor, colours and bits, columns
//   then the data

#include "platform/pdf/streamDecoders.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace {

constexpr std::array<const char*, 12> kNames = {
    "FlateDecode", "LZWDecode", "ASCII85Decode", "ASCIIHexDecode", "RunLengthDecode", "DCTDecode",
    "JPXDecode",   "Fl",        "AHx",           "CCITTFaxDecode", "JBIG2Decode",     "Unknown"};
constexpr std::array<int, 8> kPredictors = {1, 2, 10, 11, 12, 14, 15, 7};
constexpr std::array<int, 6> kBits = {1, 2, 4, 8, 16, 3};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::span<const std::uint8_t> in(data, size);
    if (in.empty()) {
        return 0;
    }
    const std::size_t count = in[0] & 3u;
    in = in.subspan(1);
    std::vector<plat::StreamFilter> filters;
    for (std::size_t i = 0; i < count && in.size() >= 4; ++i) {
        plat::StreamFilter f;
        f.name = kNames[in[0] % kNames.size()];
        f.params.predictor = kPredictors[in[1] % kPredictors.size()];
        f.params.earlyChange = (in[1] >> 7) & 1;
        f.params.colors = 1 + (in[2] & 7);
        f.params.bitsPerComponent = kBits[(in[2] >> 3) % kBits.size()];
        f.params.columns = in[3];
        filters.push_back(std::move(f));
        in = in.subspan(4);
    }
    // Small caps keep each run fast and make the limit paths reachable.
    plat::DecodeLimits limits;
    limits.maxOutputBytes = std::size_t{1} << 20;
    limits.maxRatio = 200;
    limits.ratioFreeBytes = 4096;
    const plat::DecodeResult r = plat::decodeStream(in, filters, limits);
    if (!r.ok() && !r.data.empty()) {
        __builtin_trap(); // a failed decode must hand back no data
    }
    return 0;
}
