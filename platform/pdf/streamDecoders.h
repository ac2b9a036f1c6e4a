#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Decoders for the standard PDF stream filters. Every function is pure: no global state, so
// streams of one document may be decoded in parallel on any threads.

namespace plat {

// Caps on what one stream may decode to, so a decompression bomb yields no data instead of
// exhausting memory. Tests shrink them.
struct DecodeLimits {
    // Largest output of one stream, after every filter of its chain.
    std::size_t maxOutputBytes = std::size_t{256} << 20;
    // Largest output per input byte; deflate itself tops out near 1032, so more means nesting.
    std::size_t maxRatio = 1100;
    // Outputs up to this size pass whatever their ratio: small masks of one colour compress
    // extremely well and are harmless.
    std::size_t ratioFreeBytes = std::size_t{1} << 20;
};

// Parameters of one filter (its DecodeParms entry); the defaults are those of an absent entry.
struct DecodeParams {
    int predictor = 1;
    int colors = 1;
    int bitsPerComponent = 8;
    int columns = 1;
    int earlyChange = 1;
};

struct StreamFilter {
    std::string name; // "FlateDecode" or an abbreviation such as "Fl"; a leading '/' is ignored
    DecodeParams params;
};

enum class DecodeStatus {
    kOk,
    kUnsupported, // a filter or parameter we cannot decode: the caller keeps the raw bytes
    kMalformed,   // the data contradicts its filter
    kTooLarge,    // the output would pass a limit
};

// What the decoded bytes are: plain data, or image data left in its own compression.
enum class StreamDataFormat {
    kDecoded = 0,
    kJpeg = 1,
    kJpx = 2,
};

struct DecodeResult {
    DecodeStatus status = DecodeStatus::kOk;
    std::vector<std::uint8_t> data; // empty unless status is kOk
    StreamDataFormat format = StreamDataFormat::kDecoded;

    bool ok() const { return status == DecodeStatus::kOk; }
};

enum class FilterKind {
    kFlate,
    kLzw,
    kAscii85,
    kAsciiHex,
    kRunLength,
    kDct,
    kJpx,
    kOther, // CCITTFax, JBIG2, Crypt and anything unknown
};

// Maps a filter name or its inline-image abbreviation to its kind.
FilterKind filterKind(std::string_view name);

// The single filters. Flate and LZW apply the predictor in `params`; the others ignore it.
DecodeResult decodeFlate(std::span<const std::uint8_t> in, const DecodeParams& params,
                         const DecodeLimits& limits);
DecodeResult decodeLzw(std::span<const std::uint8_t> in, const DecodeParams& params,
                       const DecodeLimits& limits);
DecodeResult decodeAscii85(std::span<const std::uint8_t> in, const DecodeLimits& limits);
DecodeResult decodeAsciiHex(std::span<const std::uint8_t> in, const DecodeLimits& limits);
DecodeResult decodeRunLength(std::span<const std::uint8_t> in, const DecodeLimits& limits);

// Undoes a PNG (10-15) or TIFF (2) predictor; predictor 1 returns the input unchanged.
DecodeResult applyPredictor(std::span<const std::uint8_t> in, const DecodeParams& params,
                            const DecodeLimits& limits);

// Applies `filters` in order. A DCTDecode or JPXDecode as the last filter stops the chain with
// the bytes before it and the format kJpeg or kJpx. Any filter we cannot decode, or an image
// filter followed by more filters, gives kUnsupported so the caller keeps the raw bytes and the
// filter list. The limits apply to the whole chain, the ratio against `raw`'s size.
DecodeResult decodeStream(std::span<const std::uint8_t> raw, std::span<const StreamFilter> filters,
                          const DecodeLimits& limits);

} // namespace plat
