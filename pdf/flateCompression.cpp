#include "pdf/flateCompression.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <new>

#include <zlib.h>

namespace qv {

namespace {

// The hash table sized to the data: a page's content stream is a few kilobytes, and zlib's
// default table is 64 KiB cleared for each stream. The window stays at 32 KiB, as the header
// says. A smaller table can make other matches than compress() would, so the bytes may differ
// from its output by a few, never the data they inflate to.
int memLevelFor(std::size_t length) {
    const auto bits = static_cast<int>(std::bit_width(length | 1u));
    return bits - 6 < 1 ? 1 : (bits - 6 > 8 ? 8 : bits - 6);
}

} // namespace

std::optional<std::string> compressedData(std::string_view data) {
    if (data.size() > std::numeric_limits<uLong>::max()) {
        return std::nullopt;
    }
    const auto sourceLength = static_cast<uLong>(data.size());
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, MAX_WBITS,
                     memLevelFor(data.size()), Z_DEFAULT_STRATEGY) != Z_OK) {
        return std::nullopt;
    }
    std::string out;
    try {
        out.resize(deflateBound(&stream, sourceLength) + 4);
    } catch (const std::bad_alloc&) {
        deflateEnd(&stream);
        return std::nullopt;
    }
    // zlib takes a non-const input pointer but does not write through it; counts are fed in
    // pieces a uInt can hold.
    constexpr std::size_t kPiece = std::numeric_limits<uInt>::max();
    stream.next_in = const_cast<Bytef*>(reinterpret_cast<const Bytef*>(data.data()));
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    std::size_t inLeft = data.size();
    std::size_t outLeft = out.size();
    int result = Z_OK;
    while (result == Z_OK) {
        const std::size_t inPiece = inLeft < kPiece ? inLeft : kPiece;
        const std::size_t outPiece = outLeft < kPiece ? outLeft : kPiece;
        stream.avail_in = static_cast<uInt>(inPiece);
        stream.avail_out = static_cast<uInt>(outPiece);
        result = deflate(&stream, inPiece == inLeft ? Z_FINISH : Z_NO_FLUSH);
        inLeft -= inPiece - stream.avail_in;
        outLeft -= outPiece - stream.avail_out;
        if (result == Z_OK && outLeft == 0) {
            break; // more than deflateBound, which zlib rules out
        }
    }
    deflateEnd(&stream);
    if (result != Z_STREAM_END) {
        return std::nullopt;
    }
    out.resize(out.size() - outLeft);
    return out;
}

} // namespace qv
