#include "datasource/delimitedText.h"

#include "datasource/DataSourceError.h"
#include "platform/core/utf.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv {

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kQuote = '"';
// What tokenizeDelimitedPieces asks for at a time: large enough that the lines cut at a
// piece's end are few, small enough to stay in the cache.
constexpr std::size_t kPieceBytes = std::size_t{1} << 18;

bool isLineEnd(char c) {
    return c == kCR || c == kLF;
}

// CR LF and LF become CR, in place; a final CR is appended when missing. Only for separators
// that are themselves line-end bytes: every other text is tokenized with its line ends as they
// are.
void normalizeLineEnds(std::string& text) {
    std::size_t lf = text.find(kLF);
    if (lf != std::string::npos) {
        // Compacts in place, jumping from one LF to the next; `before` is the byte the input
        // had before the current LF (the output may already have overwritten it).
        std::size_t out = lf;
        std::size_t in = lf;
        char before = lf > 0 ? text[lf - 1] : kLF;
        while (in < text.size()) {
            if (before != kCR) { // after a CR, the CR already written stands for CR LF
                text[out++] = kCR;
            }
            ++in;
            const std::size_t next = text.find(kLF, in);
            const std::size_t stop = next == std::string::npos ? text.size() : next;
            before = stop > in ? text[stop - 1] : kLF;
            if (out != in) {
                std::memmove(text.data() + out, text.data() + in, stop - in);
            }
            out += stop - in;
            in = stop;
        }
        text.resize(out);
    }
    if (text.empty() || text.back() != kCR) {
        text.push_back(kCR);
    }
}

// The first of the bytes a, b and c in [p, end), or end.
const char* findAnyOf(const char* p, const char* end, char a, char b, char c) {
#if defined(__SSE2__)
    const __m128i as = _mm_set1_epi8(a);
    const __m128i bs = _mm_set1_epi8(b);
    const __m128i cs = _mm_set1_epi8(c);
    while (end - p >= 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const auto hits = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, as), _mm_cmpeq_epi8(block, bs)),
                         _mm_cmpeq_epi8(block, cs))));
        if (hits != 0) {
            return p + std::countr_zero(hits);
        }
        p += 16;
    }
#endif
    while (p < end && *p != a && *p != b && *p != c) {
        ++p;
    }
    return p;
}

// A cell's text: every CR LF and LF as one CR, and every doubled quote as one quote. Copied in
// runs between those bytes.
void cookCell(std::string_view bytes, std::string& cell) {
    cell.resize(bytes.size()); // the text only ever shrinks
    char* out = cell.data();
    const char* in = bytes.data();
    const char* const end = in + bytes.size();
    while (in < end) {
        const char* special = findAnyOf(in, end, kQuote, kCR, kLF);
        std::memcpy(out, in, static_cast<std::size_t>(special - in));
        out += special - in;
        if (special == end) {
            break;
        }
        const char c = *special;
        in = special + 1;
        if (c == kLF) {
            *out++ = kCR;
            continue;
        }
        *out++ = c;
        // CR LF is one CR; "" is one quote.
        if (in < end && ((c == kCR && *in == kLF) || (c == kQuote && *in == kQuote))) {
            ++in;
        }
    }
    cell.resize(static_cast<std::size_t>(out - cell.data()));
}

// Finds the bytes the tokenizer stops at, 16 at a time where SSE2 is there: the cells of a
// data file are short, and a byte loop spent most of the load in its compares.
class ByteScanner {
public:
    ByteScanner(std::string_view bytes, char separator) : bytes_(bytes), separator_(separator) {
#if defined(__SSE2__)
        separators_ = _mm_set1_epi8(separator);
        crs_ = _mm_set1_epi8(kCR);
        lfs_ = _mm_set1_epi8(kLF);
        quotes_ = _mm_set1_epi8(kQuote);
#endif
    }

    // The first separator, CR or LF at or after `from`, or the end; `sawQuote` tells whether a
    // quote came before it.
    std::size_t cellEnd(std::size_t from, bool& sawQuote) const {
        const char* data = bytes_.data();
        const std::size_t size = bytes_.size();
        std::size_t i = from;
        bool quote = false;
#if defined(__SSE2__)
        while (size - i >= kBlock) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            const unsigned stops = mask(stopBytes(block));
            const unsigned quotes = mask(_mm_cmpeq_epi8(block, quotes_));
            if (stops != 0) {
                const int at = std::countr_zero(stops);
                sawQuote = quote || (quotes & ((1u << at) - 1)) != 0;
                return i + static_cast<std::size_t>(at);
            }
            quote = quote || quotes != 0;
            i += kBlock;
        }
#endif
        for (; i < size; ++i) {
            const char c = data[i];
            if (c == separator_ || isLineEnd(c)) {
                break;
            }
            quote = quote || c == kQuote;
        }
        sawQuote = quote;
        return i;
    }

    // The first quote at or after `from`, or npos; `sawLF` tells whether a LF came before it.
    std::size_t nextQuote(std::size_t from, bool& sawLF) const {
        const char* data = bytes_.data();
        const std::size_t size = bytes_.size();
        std::size_t i = from;
#if defined(__SSE2__)
        while (size - i >= kBlock) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            const unsigned quotes = mask(_mm_cmpeq_epi8(block, quotes_));
            const unsigned lfs = mask(_mm_cmpeq_epi8(block, lfs_));
            if (quotes != 0) {
                const int at = std::countr_zero(quotes);
                sawLF = sawLF || (lfs & ((1u << at) - 1)) != 0;
                return i + static_cast<std::size_t>(at);
            }
            sawLF = sawLF || lfs != 0;
            i += kBlock;
        }
#endif
        for (; i < size; ++i) {
            if (data[i] == kQuote) {
                return i;
            }
            sawLF = sawLF || data[i] == kLF;
        }
        return std::string_view::npos;
    }

private:
#if defined(__SSE2__)
    static constexpr std::size_t kBlock = 16;

    static unsigned mask(__m128i bytes) {
        return static_cast<unsigned>(_mm_movemask_epi8(bytes));
    }

    __m128i stopBytes(__m128i block) const {
        return _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(block, separators_), _mm_cmpeq_epi8(block, crs_)),
            _mm_cmpeq_epi8(block, lfs_));
    }

    __m128i separators_;
    __m128i crs_;
    __m128i lfs_;
    __m128i quotes_;
#endif
    std::string_view bytes_;
    char separator_;
};

// Reads the text with its line ends as they are: CR LF, LF and CR each end a line, and the end
// of a text without a final line end ends its last line. A quoted cell's own line ends become
// CR. This is what tokenizing the text after turning every line end into CR gives, in one pass.
//
// The text may come in pieces: bytes that are not the end of the text (`final` false) give
// only the lines they decide, and run() answers where the first undecided line begins. A line
// is undecided while a quote's closing pair, a CR's LF or a cell's end may lie beyond the bytes.
class Tokenizer {
public:
    Tokenizer(std::string_view bytes, char separator, bool allValidUtf8,
              const TabDataLimits& limits, const DelimitedViewSink& sink)
        : bytes_(bytes), scanner_(bytes, separator), separator_(separator),
          allValidUtf8_(allValidUtf8), limits_(limits), sink_(sink) {}

    // The bytes to read next, from their start; `final` says they end the text.
    void setBytes(std::string_view bytes, bool final) {
        bytes_ = bytes;
        scanner_ = ByteScanner(bytes, separator_);
        final_ = final;
    }

    std::size_t run() {
        const std::size_t end = bytes_.size();
        std::size_t p = 0;
        std::size_t lineStart = 0;
        while (p < end) {
            const char c = bytes_[p];
            std::size_t next = 0;
            if (c == kQuote) {
                next = quotedCell(p);
            } else if (c == separator_) {
                addCell({}, false, false);
                next = p + 1;
            } else if (isLineEnd(c)) {
                next = decided(p + 1) ? endLineAt(p) : kUndecided;
                if (next != kUndecided) {
                    addCell({}, false, false);
                    endLine();
                }
            } else {
                next = unquotedCell(p);
            }
            if (next == kUndecided) {
                return undecidedLine(lineStart);
            }
            p = next;
            if (cells_.empty()) {
                lineStart = p;
            }
        }
        if (!final_) {
            return undecidedLine(lineStart);
        }
        // The line end a text without one is given: after a final separator, or for no text.
        if (p == end && (end == 0 || !isLineEnd(bytes_[end - 1]))) {
            addCell({}, false, false);
            endLine();
        }
        return end;
    }

private:
    static constexpr std::size_t kUndecided = std::string_view::npos;

    // Whether the byte at i is known: inside the bytes, or past the end of the whole text.
    bool decided(std::size_t i) const { return final_ || i < bytes_.size(); }

    bool isStop(std::size_t i) const {
        return i == bytes_.size() || bytes_[i] == separator_ || isLineEnd(bytes_[i]);
    }

    std::size_t undecidedLine(std::size_t lineStart) {
        cells_.clear();
        cookedUsed_ = 0;
        return lineStart;
    }

    // A cell opened by the quote at p: up to its closing pair, or read unquoted without one.
    std::size_t quotedCell(std::size_t p) {
        bool innerQuote = false;
        bool sawLF = false;
        const std::size_t q = closingQuote(p, innerQuote, sawLF);
        if (q == kUndecided) {
            return kUndecided;
        }
        if (q == std::string_view::npos - 1 || q == p) {
            return unquotedCell(p);
        }
        const std::size_t after = q + 1;
        if (after < bytes_.size() && !isLineEnd(bytes_[after])) {
            addCell(bytes_.substr(p + 1, q - p - 1), innerQuote, sawLF);
            return after + 1;
        }
        const std::size_t next = decided(after + 1) ? endLineAt(after) : kUndecided;
        if (next != kUndecided) {
            addCell(bytes_.substr(p + 1, q - p - 1), innerQuote, sawLF);
            endLine();
        }
        return next;
    }

    // The earliest quote at or after `from` that is followed by the separator, a line end or
    // the end of the text; npos - 1 when there is none, kUndecided when the bytes do not tell.
    // A hit is consumed by the caller (or is `from` itself), so bytes are scanned again only
    // after a miss; a miss in the whole text is remembered, as no later start can find a pair
    // either. `innerQuote` tells whether another quote lies between `from` and the one found,
    // `sawLF` whether a LF does.
    std::size_t closingQuote(std::size_t from, bool& innerQuote, bool& sawLF) {
        innerQuote = false;
        if (from >= noPairFrom_) {
            return std::string_view::npos - 1;
        }
        std::size_t i = from;
        while (true) {
            i = scanner_.nextQuote(i, sawLF);
            if (i == std::string_view::npos) {
                break;
            }
            if (!decided(i + 1)) {
                return kUndecided;
            }
            if (isStop(i + 1)) {
                return i;
            }
            innerQuote = innerQuote || i != from;
            ++i;
        }
        if (!final_) {
            return kUndecided;
        }
        noPairFrom_ = from;
        return std::string_view::npos - 1;
    }

    // The cell from p to the next separator or line end; returns the position after it.
    std::size_t unquotedCell(std::size_t p) {
        bool sawQuote = false;
        const std::size_t i = scanner_.cellEnd(p, sawQuote);
        if (i < bytes_.size() && !isLineEnd(bytes_[i])) {
            addCell(bytes_.substr(p, i - p), sawQuote, false);
            return i + 1;
        }
        if (!decided(i + 1)) {
            return kUndecided;
        }
        addCell(bytes_.substr(p, i - p), sawQuote, false);
        endLine();
        return endLineAt(i);
    }

    // The position after the line end at i (or the end of the text), counting CR LF as one.
    std::size_t endLineAt(std::size_t i) const {
        if (i == bytes_.size()) {
            return i + 1;
        }
        if (bytes_[i] == kCR && i + 1 < bytes_.size() && bytes_[i + 1] == kLF) {
            return i + 2;
        }
        return i + 1;
    }

    // `mayHoldQuote` and `mayHoldLF` are false only when the caller's scan saw none.
    void addCell(std::string_view bytes, bool mayHoldQuote, bool mayHoldLF) {
        // Most cells are their own bytes: that case stays small enough to be inlined.
        if (cells_.size() < limits_.maxCellsPerLine && allValidUtf8_ && !mayHoldQuote && !mayHoldLF)
            [[likely]] {
            cells_.push_back(bytes);
        } else {
            addOtherCell(bytes, mayHoldQuote, mayHoldLF);
        }
    }

    [[gnu::noinline]] void addOtherCell(std::string_view bytes, bool mayHoldQuote, bool mayHoldLF) {
        if (cells_.size() >= limits_.maxCellsPerLine) {
            throw DataSourceError("line " + std::to_string(lineCount_ + 1) + " has more than " +
                                  std::to_string(limits_.maxCellsPerLine) + " cells");
        }
        if (!allValidUtf8_ && !plat::isValidUtf8(bytes)) {
            cells_.emplace_back();
        } else if (!mayHoldQuote && !mayHoldLF) {
            cells_.push_back(bytes);
        } else {
            // Kept in a deque: its elements stay where they are while the line grows.
            if (cookedUsed_ == cooked_.size()) {
                cooked_.emplace_back();
            }
            std::string& cell = cooked_[cookedUsed_++];
            cookCell(bytes, cell);
            cells_.emplace_back(cell);
        }
    }

    void endLine() {
        ++lineCount_;
        sink_(cells_);
        cells_.clear();
        cookedUsed_ = 0;
    }

    std::string_view bytes_;
    ByteScanner scanner_;
    char separator_;
    bool allValidUtf8_;
    bool final_ = true;
    const TabDataLimits& limits_;
    const DelimitedViewSink& sink_;
    std::vector<std::string_view> cells_;
    std::deque<std::string> cooked_; // the cells of this line whose text differs from its bytes
    std::size_t cookedUsed_ = 0;
    std::size_t lineCount_ = 0;
    std::size_t noPairFrom_ = std::string_view::npos;
};

} // namespace

char16_t detectSeparator(std::string_view text, char16_t classSeparator) {
    if (classSeparator != 0) {
        return classSeparator;
    }
    // Bytes stand for UTF-16 units here: ASCII is the same in both, and no byte of a multi-byte
    // UTF-8 sequence is below 9, a CR or one of the separators.
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 9 || u == 13) {
            break;
        }
        if (u == 9 || u == ',' || u == ';' || u == '@') {
            return u;
        }
    }
    return kTab;
}

void tokenizeDelimitedText(std::string text, char separator, const TabDataLimits& limits,
                           const DelimitedLineSink& sink, bool textIsUtf8) {
    std::vector<std::string> cells;
    tokenizeDelimitedText(
        std::move(text), separator, limits,
        [&sink, &cells](std::span<const std::string_view> views) {
            cells.assign(views.begin(), views.end());
            sink(cells);
        },
        textIsUtf8);
}

void tokenizeDelimitedText(std::string text, char separator, const TabDataLimits& limits,
                           const DelimitedViewSink& sink, bool textIsUtf8) {
    if (isLineEnd(separator)) {
        normalizeLineEnds(text);
    }
    // A whole text that is UTF-8 has only UTF-8 cells: cells end at ASCII bytes.
    const bool allValid = textIsUtf8 || plat::isValidUtf8(text);
    Tokenizer(text, separator, allValid, limits, sink).run();
}

void tokenizeDelimitedPieces(const DelimitedPieceSource& more, char separator,
                             const TabDataLimits& limits, const DelimitedViewSink& sink) {
    if (isLineEnd(separator)) {
        throw std::invalid_argument("tokenizeDelimitedPieces: a line end as the separator");
    }
    Tokenizer tokenizer({}, separator, true, limits, sink);
    std::string pending; // the bytes of the lines not yet decided, then the next piece
    std::size_t wanted = kPieceBytes;
    bool final = false;
    while (!final) {
        const std::size_t before = pending.size();
        final = !more(pending, wanted);
        tokenizer.setBytes(pending, final);
        const std::size_t decided = tokenizer.run();
        // A line longer than the pieces (a quote whose pair is far off) is read again with
        // twice the bytes each time, so that reading it stays linear.
        wanted = decided == 0 && pending.size() > before ? std::max(kPieceBytes, pending.size())
                                                         : kPieceBytes;
        pending.erase(0, std::min(decided, pending.size()));
    }
}

std::vector<std::vector<std::string>> tokenizeDelimitedText(std::string text, char separator,
                                                            const TabDataLimits& limits) {
    std::vector<std::vector<std::string>> lines;
    tokenizeDelimitedText(
        std::move(text), separator, limits,
        [&lines](std::vector<std::string>& cells) { lines.push_back(std::move(cells)); });
    return lines;
}

std::string cleanHeaderName(std::string_view cell) {
    const std::size_t first = cell.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        return {};
    }
    const std::size_t last = cell.find_last_not_of(' ');
    std::string name;
    name.reserve(last - first + 1);
    for (const char c : cell.substr(first, last - first + 1)) {
        if (c != kCR && c != kLF) {
            name.push_back(c);
        }
    }
    return name;
}

} // namespace qv
