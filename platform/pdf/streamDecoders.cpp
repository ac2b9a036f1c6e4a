/*
 * Decodes the raw bytes of a PDF stream by running its filters one after another, with a cap on
 * how much each stage may write. The public functions work out that cap from the limits and the
 * input size, then hand over to a decoder for the format, which collects its bytes in a
 * CappedOutput. Flate and LZW output then passes through the predictor step, which undoes
 * row-by-row differences. decodeStream checks the whole chain, then feeds each stage's result to
 * the next under one shared cap. Errors travel back as a status with empty data, so a partial
 * decode does not reach the caller.
 */
#include "platform/pdf/streamDecoders.h"

#include "platform/core/textEncoding.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

namespace plat {

namespace {

using Bytes = std::vector<std::uint8_t>;

// Leaves data empty and format at its default, so a decoder can return this from the middle of its
// loop and drop what it had collected.
DecodeResult failure(DecodeStatus status) {
    DecodeResult r;
    r.status = status;
    return r;
}

// Relies on the defaults for status and format; decodeStream sets another format afterwards when
// it stops at an image filter.
DecodeResult success(Bytes data) {
    DecodeResult r;
    r.data = std::move(data);
    return r;
}

// The most one input of `inSize` bytes may decode to under `limits`.
std::size_t outputCap(const DecodeLimits& limits, std::size_t inSize) {
    std::size_t byRatio = 0;
    // On overflow the product saturates. A wrapped product could be tiny and would reject valid
    // streams.
    if (__builtin_mul_overflow(inSize, limits.maxRatio, &byRatio)) {
        byRatio = std::numeric_limits<std::size_t>::max();
    }
    // With the default limits, 100 bytes give 110,000 by ratio, which is raised to the free
    // 1,048,576; 1,000 bytes give 1,100,000; 1,000,000 bytes give 1,100,000,000, which is cut to
    // 268,435,456.
    return std::min(limits.maxOutputBytes, std::max(limits.ratioFreeBytes, byRatio));
}

// An output buffer that refuses to grow past its cap.
class CappedOutput {
public:
    explicit CappedOutput(std::size_t cap) : cap_(cap) {}

    bool push(std::uint8_t b) {
        if (data_.size() >= cap_) {
            return false;
        }
        data_.push_back(b);
        return true;
    }
    // All or nothing: a refused append leaves the buffer as it was. The size stays at or below the
    // cap, so the subtraction cannot wrap, while testing size plus n against the cap could.
    bool append(const std::uint8_t* p, std::size_t n) {
        if (n > cap_ - data_.size()) {
            return false;
        }
        data_.insert(data_.end(), p, p + n);
        return true;
    }
    bool fill(std::uint8_t b, std::size_t n) {
        if (n > cap_ - data_.size()) {
            return false;
        }
        data_.insert(data_.end(), n, b);
        return true;
    }
    std::size_t size() const { return data_.size(); }
    const std::uint8_t& at(std::size_t i) const { return data_[i]; }
    // Empties the buffer into the result, so it has to be the last use of the object.
    Bytes take() { return std::move(data_); }

private:
    std::size_t cap_;
    Bytes data_;
};

bool isPdfWhitespace(std::uint8_t c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\0';
}

// Expects a zlib stream, with its header, and returns at its end marker; input bytes after that
// marker are ignored. A stream that stops early gives kMalformed, not the part decoded so far.
DecodeResult inflateCapped(std::span<const std::uint8_t> in, std::size_t cap) {
    // Zeroed fields make zlib use its own allocator and start with no input.
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) {
        return failure(DecodeStatus::kMalformed);
    }
    // Declared after inflateInit has succeeded, so each return below releases zlib's state exactly
    // once.
    struct End {
        z_stream* zs;
        ~End() { inflateEnd(zs); }
    } end{&zs};

    constexpr std::size_t kChunk = 64 * 1024;
    std::array<std::uint8_t, kChunk> buffer{};
    CappedOutput out(cap);
    std::size_t fed = 0;
    for (;;) {
        // New input is loaded once the last piece is used up, because next_in is overwritten here.
        // `fed` counts the bytes handed to zlib, not those it has consumed.
        if (zs.avail_in == 0 && fed < in.size()) {
            // avail_in is 32 bits wide: feed huge inputs in pieces.
            const auto piece = std::min<std::size_t>(in.size() - fed, std::size_t{1} << 30);
            zs.next_in = in.data() + fed;
            zs.avail_in = static_cast<uInt>(piece);
            fed += piece;
        }
        zs.next_out = buffer.data();
        zs.avail_out = static_cast<uInt>(buffer.size());
        const int rc = inflate(&zs, Z_NO_FLUSH);
        const std::size_t produced = buffer.size() - zs.avail_out;
        // The output is stored before rc is examined, since the call that returns Z_STREAM_END can
        // also deliver the last bytes. Going through a 64 KiB buffer means at most one chunk is
        // inflated beyond the cap.
        if (!out.append(buffer.data(), produced)) {
            return failure(DecodeStatus::kTooLarge);
        }
        if (rc == Z_STREAM_END) {
            return success(out.take());
        }
        // Z_BUF_ERROR means no progress was possible, which is final only when there is no more
        // input to give. Empty input ends here too, on the first pass.
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && fed == in.size()) {
            return failure(DecodeStatus::kMalformed); // truncated
        }
        // Covers corrupt data and also Z_NEED_DICT, as no preset dictionary is supplied.
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            return failure(DecodeStatus::kMalformed);
        }
    }
}

// Reads codes of 9 to 12 bits, high bit first, and rebuilds the encoder's table while decoding:
// each code after the first one following a clear adds an entry until the table is full. Data may
// end without the end code, and leftover bits too few for a code are dropped, so empty input gives
// empty output.
DecodeResult lzwCapped(std::span<const std::uint8_t> in, int earlyChange, std::size_t cap) {
    constexpr int kClear = 256;
    constexpr int kEnd = 257;
    constexpr int kFirstFree = 258;
    constexpr int kTableSize = 4096;
    // A string is stored as the code of its prefix plus its last byte. `length` tells where the
    // chain ends, and `first` is kept so that a new entry needs no walk back to the start.
    struct Entry {
        std::uint16_t prefix;
        std::uint16_t length;
        std::uint8_t last;
        std::uint8_t first;
    };
    std::vector<Entry> table(kTableSize);
    for (int i = 0; i < 256; ++i) {
        const auto b = static_cast<std::uint8_t>(i);
        table[static_cast<std::size_t>(i)] = {0, 1, b, b};
    }
    const int early = earlyChange == 0 ? 0 : 1;

    CappedOutput out(cap);
    // Strings are rebuilt back to front into a scratch buffer, then appended.
    Bytes scratch;
    // The longest string has 3,839 bytes, one literal plus one byte for each of the 3,838 free
    // codes, so the buffer does not reallocate.
    scratch.reserve(kTableSize);
    const auto emitString = [&](int code, int extraFirst) {
        scratch.clear();
        int c = code;
        // A prefix is lower than the code that refers to it, so the walk ends at a one-byte entry.
        while (c >= 0) {
            const Entry& e = table[static_cast<std::size_t>(c)];
            scratch.push_back(e.last);
            c = e.length > 1 ? e.prefix : -1;
        }
        std::reverse(scratch.begin(), scratch.end());
        if (extraFirst >= 0) {
            scratch.push_back(static_cast<std::uint8_t>(extraFirst));
        }
        return out.append(scratch.data(), scratch.size());
    };

    int next = kFirstFree;
    int width = 9;
    int prev = -1;
    std::size_t bitPos = 0;
    const std::size_t totalBits = in.size() * 8;
    // `bitPos` counts bits from the start of the input: bit 9 is in byte 1, shifted down by 6.
    while (bitPos + static_cast<std::size_t>(width) <= totalBits) {
        int code = 0;
        for (int i = 0; i < width; ++i, ++bitPos) {
            const int bit = (in[bitPos / 8] >> (7 - bitPos % 8)) & 1;
            code = (code << 1) | bit;
        }
        // Old entries stay in the table, but resetting `next` puts them out of reach, because
        // codes above it are refused.
        if (code == kClear) {
            next = kFirstFree;
            width = 9;
            prev = -1;
            continue;
        }
        if (code == kEnd) {
            break;
        }
        int first = 0;
        // Right after a start or a clear there is no previous string to extend, so the code must
        // be a literal and adds no entry.
        if (prev < 0) {
            if (code > 255) {
                return failure(DecodeStatus::kMalformed);
            }
            if (!emitString(code, -1)) {
                return failure(DecodeStatus::kTooLarge);
            }
            prev = code;
            continue;
        }
        if (code < next) {
            first = table[static_cast<std::size_t>(code)].first;
            if (!emitString(code, -1)) {
                return failure(DecodeStatus::kTooLarge);
            }
        } else if (code == next && next < kTableSize) {
            // The code names the entry that is about to be made, which must be the previous string
            // plus its own first byte. For "aaa" sent as 97, 258, code 258 is still unknown when
            // it arrives and yields "aa".
            first = table[static_cast<std::size_t>(prev)].first;
            if (!emitString(prev, first)) {
                return failure(DecodeStatus::kTooLarge);
            }
        } else {
            return failure(DecodeStatus::kMalformed);
        }
        // The new entry is the previous string plus the first byte of the current one: codes 65,
        // 66 make entry 258 stand for "AB".
        if (next < kTableSize) {
            const Entry& p = table[static_cast<std::size_t>(prev)];
            table[static_cast<std::size_t>(next)] = {static_cast<std::uint16_t>(prev),
                                                     static_cast<std::uint16_t>(p.length + 1),
                                                     static_cast<std::uint8_t>(first), p.first};
            ++next;
        }
        // A full table keeps 12-bit codes until the encoder sends a clear.
        const int reach = next + early;
        // With early change, the 10-bit width starts once entry 510 is in (511 + 1 = 512); without
        // it, once entry 511 is in. Being one code off would misread the rest of the data.
        width = reach < 512 ? 9 : reach < 1024 ? 10 : reach < 2048 ? 11 : 12;
        prev = code;
    }
    return success(out.take());
}

// Bytes per row and per pixel for a predictor, or false for parameters we do not decode.
struct RowLayout {
    // Whole bytes in a row, rounded up, without the type byte that precedes a PNG row.
    std::size_t rowBytes = 0;
    // Distance back to the same component of the pixel to the left, at least 1 for pixels smaller
    // than a byte.
    std::size_t pixelBytes = 0;
    std::size_t samplesPerRow = 0;
    int colors = 0;
    int bits = 0;
};

// Fills `layout` only when it returns true. Three colours of 8 bits over 100 columns give 300 row
// bytes and 3 pixel bytes; one colour of 1 bit over 10 columns gives 2 and 1.
bool rowLayout(const DecodeParams& p, RowLayout& layout) {
    const int bits = p.bitsPerComponent;
    if (bits != 1 && bits != 2 && bits != 4 && bits != 8 && bits != 16) {
        return false;
    }
    // Colours beyond a few dozen appear in no real colour space; the cap keeps products small.
    constexpr int kMaxColors = 256;
    if (p.colors < 1 || p.colors > kMaxColors || p.columns < 1) {
        return false;
    }
    // 64-bit arithmetic holds the largest case, 256 colours times the largest int times 16 bits.
    const auto samples =
        static_cast<std::uint64_t>(p.colors) * static_cast<std::uint64_t>(p.columns);
    const std::uint64_t rowBits = samples * static_cast<std::uint64_t>(bits);
    layout.rowBytes = static_cast<std::size_t>((rowBits + 7) / 8);
    layout.pixelBytes = std::max<std::size_t>(1, static_cast<std::size_t>(p.colors * bits + 7) / 8);
    layout.samplesPerRow = static_cast<std::size_t>(samples);
    layout.colors = p.colors;
    layout.bits = bits;
    return true;
}

// Picks whichever of left (a), above (b) and upper left (c) is nearest to a + b - c. Ties go to a,
// then b, and that order matters because the encoder used the same one. For 50, 60, 50 the
// estimate is 60, so b is returned.
std::uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a);
    const int pb = std::abs(p - b);
    const int pc = std::abs(p - c);
    if (pa <= pb && pa <= pc) {
        return static_cast<std::uint8_t>(a);
    }
    return static_cast<std::uint8_t>(pb <= pc ? b : c);
}

// Each row begins with a byte naming its own method, so the exact predictor number from 10 to 15
// plays no part here.
DecodeResult undoPng(std::span<const std::uint8_t> in, const RowLayout& layout) {
    // A row longer than the data can only be a partial last row: size the buffers to the data.
    const std::size_t rowBytes = std::min(layout.rowBytes, in.size());
    const std::size_t bpp = layout.pixelBytes;
    Bytes out;
    out.reserve(in.size());
    // The row above the first one counts as zeros.
    Bytes prior(rowBytes, 0);
    Bytes row(rowBytes, 0);
    std::size_t pos = 0;
    while (pos < in.size()) {
        const std::uint8_t type = in[pos++];
        const std::size_t n = std::min(rowBytes, in.size() - pos);
        for (std::size_t i = 0; i < n; ++i) {
            const int x = in[pos + i];
            // `a` is taken from the part of this row already restored, `b` and `c` from the
            // restored row above. Pixels left of the edge count as 0.
            const int a = i >= bpp ? row[i - bpp] : 0;
            const int b = prior[i];
            const int c = i >= bpp ? prior[i - bpp] : 0;
            int v = 0;
            switch (type) {
            case 0:
                v = x;
                break;
            case 1:
                v = x + a;
                break;
            case 2:
                v = x + b;
                break;
            case 3:
                v = x + (a + b) / 2;
                break;
            case 4:
                v = x + paeth(a, b, c);
                break;
            default:
                return failure(DecodeStatus::kMalformed);
            }
            // Sums wrap at 256: 250 + 10 gives 4.
            row[i] = static_cast<std::uint8_t>(v & 0xFF);
        }
        out.insert(out.end(), row.begin(), row.begin() + static_cast<std::ptrdiff_t>(n));
        pos += n;
        // The restored row becomes the one above. Only the last row can be short, so its stale
        // tail is not read again.
        prior.swap(row);
    }
    return success(std::move(out));
}

// Restores each sample by adding the one a pixel to its left, in place and from left to right,
// because the left sample has to be restored first. With one 8-bit colour, 10, 5, 5 becomes 10,
// 15, 20.
DecodeResult undoTiff(std::span<const std::uint8_t> in, const RowLayout& layout) {
    Bytes out(in.begin(), in.end());
    const auto colors = static_cast<std::size_t>(layout.colors);
    // An accepted layout has at least one byte per row, so the loop advances.
    for (std::size_t start = 0; start < out.size(); start += layout.rowBytes) {
        const std::size_t len = std::min(layout.rowBytes, out.size() - start);
        std::uint8_t* row = out.data() + start;
        if (layout.bits == 8) {
            for (std::size_t i = colors; i < len; ++i) {
                row[i] = static_cast<std::uint8_t>(row[i] + row[i - colors]);
            }
        } else if (layout.bits == 16) {
            // The carry must cross both bytes, high byte first: 0x00FF + 0x0001 is 0x0100. An odd
            // byte at the end is left as it is.
            const std::size_t samples = len / 2;
            for (std::size_t s = colors; s < samples; ++s) {
                const unsigned cur = (unsigned{row[2 * s]} << 8) | row[2 * s + 1];
                const std::size_t l = s - colors;
                const unsigned left = (unsigned{row[2 * l]} << 8) | row[2 * l + 1];
                const unsigned sum = (cur + left) & 0xFFFFu;
                row[2 * s] = static_cast<std::uint8_t>(sum >> 8);
                row[2 * s + 1] = static_cast<std::uint8_t>(sum & 0xFF);
            }
        } else {
            const auto bits = static_cast<std::size_t>(layout.bits);
            const unsigned mask = (1u << bits) - 1;
            // Padding bits after the last sample of a row are not samples and stay untouched.
            const std::size_t samples = std::min(layout.samplesPerRow, len * 8 / bits);
            const auto get = [&](std::size_t s) {
                const std::size_t bit = s * bits;
                return (unsigned{row[bit / 8]} >> (8 - bits - bit % 8)) & mask;
            };
            for (std::size_t s = colors; s < samples; ++s) {
                const unsigned v = (get(s) + get(s - colors)) & mask;
                const std::size_t bit = s * bits;
                const unsigned shift = static_cast<unsigned>(8 - bits - bit % 8);
                // Clears one sample's bits and keeps its neighbours in the byte. With 4-bit
                // samples, 0x3E becomes 0x31, since 3 + 14 is 17, or 1 in four bits.
                const unsigned cleared = row[bit / 8] & ~(mask << shift);
                row[bit / 8] = static_cast<std::uint8_t>(cleared | (v << shift));
            }
        }
    }
    return success(std::move(out));
}

bool supportedPredictor(int predictor) {
    return predictor == 1 || predictor == 2 || (predictor >= 10 && predictor <= 15);
}

DecodeResult undoPredictor(std::span<const std::uint8_t> in, const DecodeParams& params) {
    // Checked before the layout, so unusable colours or columns do not matter when there is no
    // predictor.
    if (params.predictor == 1) {
        return success(Bytes(in.begin(), in.end()));
    }
    RowLayout layout;
    if (!supportedPredictor(params.predictor) || !rowLayout(params, layout)) {
        return failure(DecodeStatus::kUnsupported);
    }
    return params.predictor == 2 ? undoTiff(in, layout) : undoPng(in, layout);
}

// Passes failures through, and moves the data on where undoPredictor would copy it for predictor
// 1.
DecodeResult withPredictor(DecodeResult decoded, const DecodeParams& params) {
    if (!decoded.ok() || params.predictor == 1) {
        return decoded;
    }
    return undoPredictor(decoded.data, params);
}

// Five base-85 digits make four bytes, high byte first: "87cUR" is 1,214,606,444, or 0x48656C6C,
// "Hell". The data may end without "~>".
DecodeResult ascii85Capped(std::span<const std::uint8_t> in, std::size_t cap) {
    CappedOutput out(cap);
    std::uint64_t group = 0;
    int count = 0;
    // A group of n digits stands for n-1 bytes; a short final group is padded with 'u'.
    const auto flush = [&](int digits) {
        for (int i = digits; i < 5; ++i) {
            // Padding with the highest digit keeps the wanted bytes from rounding down: "DZ" is
            // padded to 1,862,641,124, whose top byte is 111, "o".
            group = group * 85 + 84;
        }
        // Five digits can reach 4,437,053,124, more than 32 bits hold, hence the 64-bit group.
        if (group > 0xFFFFFFFFu) {
            return DecodeStatus::kMalformed;
        }
        for (int i = 0; i < digits - 1; ++i) {
            if (!out.push(static_cast<std::uint8_t>(group >> (24 - 8 * i)))) {
                return DecodeStatus::kTooLarge;
            }
        }
        group = 0;
        count = 0;
        return DecodeStatus::kOk;
    };
    for (std::size_t i = 0; i < in.size(); ++i) {
        const std::uint8_t c = in[i];
        if (isPdfWhitespace(c)) {
            continue;
        }
        if (c == '~') {
            if (i + 1 < in.size() && in[i + 1] != '>') {
                return failure(DecodeStatus::kMalformed);
            }
            break;
        }
        // A "z" inside a group falls through to the range check and is refused there.
        if (c == 'z' && count == 0) {
            if (!out.fill(0, 4)) {
                return failure(DecodeStatus::kTooLarge);
            }
            continue;
        }
        if (c < '!' || c > 'u') {
            return failure(DecodeStatus::kMalformed);
        }
        group = group * 85 + (c - '!');
        if (++count == 5) {
            if (const DecodeStatus s = flush(5); s != DecodeStatus::kOk) {
                return failure(s);
            }
        }
    }
    // One digit alone cannot make up a byte.
    if (count == 1) {
        return failure(DecodeStatus::kMalformed);
    }
    if (count > 1) {
        if (const DecodeStatus s = flush(count); s != DecodeStatus::kOk) {
            return failure(s);
        }
    }
    return success(out.take());
}

// `high` holds the first digit of a pair, or -1 between pairs: "4A7>" gives 0x4A, 0x70.
DecodeResult asciiHexCapped(std::span<const std::uint8_t> in, std::size_t cap) {
    CappedOutput out(cap);
    int high = -1;
    for (const std::uint8_t c : in) {
        if (isPdfWhitespace(c)) {
            continue;
        }
        if (c == '>') {
            break;
        }
        const int v = hexDigitValue(c);
        if (v < 0) {
            return failure(DecodeStatus::kMalformed);
        }
        if (high < 0) {
            high = v;
        } else {
            if (!out.push(static_cast<std::uint8_t>(high << 4 | v))) {
                return failure(DecodeStatus::kTooLarge);
            }
            high = -1;
        }
    }
    // An odd final digit is followed by an implied 0.
    if (high >= 0 && !out.push(static_cast<std::uint8_t>(high << 4))) {
        return failure(DecodeStatus::kTooLarge);
    }
    return success(out.take());
}

// A length below 128 copies the next length + 1 bytes, one above 128 repeats the next byte 257 -
// length times, and 128 ends the data. So 2, "ABC" gives "ABC" and 254, "X" gives "XXX".
DecodeResult runLengthCapped(std::span<const std::uint8_t> in, std::size_t cap) {
    CappedOutput out(cap);
    std::size_t i = 0;
    while (i < in.size()) {
        const std::uint8_t length = in[i++];
        if (length == 128) {
            break;
        }
        if (length < 128) {
            const std::size_t n = std::size_t{length} + 1;
            if (n > in.size() - i) {
                return failure(DecodeStatus::kMalformed);
            }
            if (!out.append(in.data() + i, n)) {
                return failure(DecodeStatus::kTooLarge);
            }
            i += n;
        } else {
            if (i >= in.size()) {
                return failure(DecodeStatus::kMalformed);
            }
            if (!out.fill(in[i++], 257 - std::size_t{length})) {
                return failure(DecodeStatus::kTooLarge);
            }
        }
    }
    return success(out.take());
}

DecodeResult decodeOne(FilterKind kind, std::span<const std::uint8_t> in,
                       const DecodeParams& params, std::size_t cap) {
    switch (kind) {
    case FilterKind::kFlate:
        // Tested before decompressing, so no work is spent on data whose predictor cannot be
        // undone.
        if (!supportedPredictor(params.predictor)) {
            return failure(DecodeStatus::kUnsupported);
        }
        return withPredictor(inflateCapped(in, cap), params);
    case FilterKind::kLzw:
        if (!supportedPredictor(params.predictor)) {
            return failure(DecodeStatus::kUnsupported);
        }
        return withPredictor(lzwCapped(in, params.earlyChange, cap), params);
    case FilterKind::kAscii85:
        return ascii85Capped(in, cap);
    case FilterKind::kAsciiHex:
        return asciiHexCapped(in, cap);
    case FilterKind::kRunLength:
        return runLengthCapped(in, cap);
    case FilterKind::kDct:
    case FilterKind::kJpx:
    case FilterKind::kOther:
        break;
    }
    return failure(DecodeStatus::kUnsupported);
}

} // namespace

// Names match exactly, upper and lower case included, after one leading slash is removed.
FilterKind filterKind(std::string_view name) {
    if (!name.empty() && name.front() == '/') {
        name.remove_prefix(1);
    }
    struct Named {
        std::string_view name;
        FilterKind kind;
    };
    static constexpr Named kNames[] = {
        {"FlateDecode", FilterKind::kFlate},
        {"Fl", FilterKind::kFlate},
        {"LZWDecode", FilterKind::kLzw},
        {"LZW", FilterKind::kLzw},
        {"ASCII85Decode", FilterKind::kAscii85},
        {"A85", FilterKind::kAscii85},
        {"ASCIIHexDecode", FilterKind::kAsciiHex},
        {"AHx", FilterKind::kAsciiHex},
        {"RunLengthDecode", FilterKind::kRunLength},
        {"RL", FilterKind::kRunLength},
        {"DCTDecode", FilterKind::kDct},
        {"DCT", FilterKind::kDct},
        {"JPXDecode", FilterKind::kJpx},
    };
    for (const auto& n : kNames) {
        if (n.name == name) {
            return n.kind;
        }
    }
    return FilterKind::kOther;
}

DecodeResult decodeFlate(std::span<const std::uint8_t> in, const DecodeParams& params,
                         const DecodeLimits& limits) {
    return decodeOne(FilterKind::kFlate, in, params, outputCap(limits, in.size()));
}

DecodeResult decodeLzw(std::span<const std::uint8_t> in, const DecodeParams& params,
                       const DecodeLimits& limits) {
    return decodeOne(FilterKind::kLzw, in, params, outputCap(limits, in.size()));
}

DecodeResult decodeAscii85(std::span<const std::uint8_t> in, const DecodeLimits& limits) {
    return ascii85Capped(in, outputCap(limits, in.size()));
}

DecodeResult decodeAsciiHex(std::span<const std::uint8_t> in, const DecodeLimits& limits) {
    return asciiHexCapped(in, outputCap(limits, in.size()));
}

DecodeResult decodeRunLength(std::span<const std::uint8_t> in, const DecodeLimits& limits) {
    return runLengthCapped(in, outputCap(limits, in.size()));
}

DecodeResult applyPredictor(std::span<const std::uint8_t> in, const DecodeParams& params,
                            const DecodeLimits& limits) {
    // Predictors never grow their input, so only the per-stream size applies.
    if (in.size() > limits.maxOutputBytes) {
        return failure(DecodeStatus::kTooLarge);
    }
    return undoPredictor(in, params);
}

DecodeResult decodeStream(std::span<const std::uint8_t> raw, std::span<const StreamFilter> filters,
                          const DecodeLimits& limits) {
    // Taken from the raw size once, so nested filters cannot multiply the ratio: with default
    // limits, 2,000 raw bytes allow 2,200,000 at each stage, however much an earlier stage
    // produced.
    const std::size_t cap = outputCap(limits, raw.size());
    // Check every filter first: a chain we cannot finish must not cost a partial decode.
    for (std::size_t i = 0; i < filters.size(); ++i) {
        const FilterKind kind = filterKind(filters[i].name);
        const bool image = kind == FilterKind::kDct || kind == FilterKind::kJpx;
        if (kind == FilterKind::kOther || (image && i + 1 != filters.size())) {
            return failure(DecodeStatus::kUnsupported);
        }
    }
    Bytes current(raw.begin(), raw.end());
    // Applies even when there are no filters or just an image filter, where the raw bytes are
    // themselves the result.
    if (current.size() > limits.maxOutputBytes) {
        return failure(DecodeStatus::kTooLarge);
    }
    StreamDataFormat format = StreamDataFormat::kDecoded;
    for (const StreamFilter& f : filters) {
        const FilterKind kind = filterKind(f.name);
        if (kind == FilterKind::kDct) {
            format = StreamDataFormat::kJpeg;
            // `current` now holds the image still in its own compression.
            break;
        }
        if (kind == FilterKind::kJpx) {
            format = StreamDataFormat::kJpx;
            break;
        }
        DecodeResult step = decodeOne(kind, current, f.params, cap);
        if (!step.ok()) {
            return step;
        }
        // The step wrote to its own buffer, so its input can be replaced now.
        current = std::move(step.data);
    }
    DecodeResult r = success(std::move(current));
    r.format = format;
    return r;
}

} // namespace plat
