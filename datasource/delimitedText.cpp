#include "datasource/delimitedText.h"

#include "datasource/DataSourceError.h"
#include "platform/core/utf.h"

#include <cstring>
#include <deque>
#include <utility>

namespace qv {

namespace {

constexpr char kCR = '\r';
constexpr char kLF = '\n';
constexpr char kQuote = '"';

// CR LF and LF become CR, in place; a final CR is appended when missing.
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

void collapseDoubledQuotes(std::string_view bytes, std::string& cell) {
    cell.clear();
    cell.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        cell.push_back(bytes[i]);
        if (bytes[i] == kQuote && i + 1 < bytes.size() && bytes[i + 1] == kQuote) {
            ++i;
        }
    }
}

// The first separator or CR at or after `from`, or the end; `sawQuote` tells whether a quote
// came before it, so that cells without one need no second look.
std::size_t cellEnd(std::string_view bytes, std::size_t from, char separator, bool& sawQuote) {
    const char* begin = bytes.data() + from;
    const char* end = bytes.data() + bytes.size();
    const char* p = begin;
    bool quote = false;
    while (p < end) {
        const char c = *p;
        if (c == separator || c == kCR) {
            break;
        }
        quote = quote || c == kQuote;
        ++p;
    }
    sawQuote = quote;
    return static_cast<std::size_t>(p - bytes.data());
}

class Tokenizer {
public:
    Tokenizer(std::string_view bytes, char separator, bool allValidUtf8,
              const TabDataLimits& limits, const DelimitedViewSink& sink)
        : bytes_(bytes), separator_(separator), allValidUtf8_(allValidUtf8), limits_(limits),
          sink_(sink) {}

    void run() {
        const std::size_t end = bytes_.size();
        std::size_t p = 0;
        while (p < end) {
            const char c = bytes_[p];
            if (c == kQuote) {
                bool innerQuote = false;
                const std::size_t q = closingQuote(p, innerQuote);
                if (q != std::string_view::npos && q != p) {
                    addCell(bytes_.substr(p + 1, q - p - 1), innerQuote);
                    if (bytes_[q + 1] == kCR) {
                        endLine();
                    }
                    p = q + 2;
                    continue;
                }
                p = unquotedCell(p);
            } else if (c == separator_) {
                addCell({}, false);
                ++p;
            } else if (c == kCR) {
                addCell({}, false);
                endLine();
                ++p;
            } else {
                p = unquotedCell(p);
            }
        }
    }

private:
    // The earliest quote at or after `from` that is followed by the separator or a CR, in one
    // forward scan. A hit is consumed by the caller (or is `from` itself), so bytes are scanned
    // again only after a miss; a miss is remembered, as no later start can find a pair either.
    // `innerQuote` tells whether another quote lies between `from` and the one found.
    std::size_t closingQuote(std::size_t from, bool& innerQuote) {
        innerQuote = false;
        if (from >= noPairFrom_) {
            return std::string_view::npos;
        }
        std::size_t i = from;
        const std::size_t last = bytes_.size() - 1; // a pair needs a byte after the quote
        while (i < last) {
            const void* hit = std::memchr(bytes_.data() + i, kQuote, last - i);
            if (hit == nullptr) {
                break;
            }
            i = static_cast<std::size_t>(static_cast<const char*>(hit) - bytes_.data());
            const char next = bytes_[i + 1];
            if (next == separator_ || next == kCR) {
                return i;
            }
            innerQuote = innerQuote || i != from;
            ++i;
        }
        noPairFrom_ = from;
        return std::string_view::npos;
    }

    // The cell from p to the next separator or CR; returns the position after that byte.
    std::size_t unquotedCell(std::size_t p) {
        bool sawQuote = false;
        const std::size_t i = cellEnd(bytes_, p, separator_, sawQuote);
        addCell(bytes_.substr(p, i - p), sawQuote);
        if (i < bytes_.size() && bytes_[i] == kCR) {
            endLine();
        }
        return i + 1;
    }

    // `mayHoldQuote` is false only when the caller's scan saw no quote in the bytes.
    void addCell(std::string_view bytes, bool mayHoldQuote) {
        if (cells_.size() >= limits_.maxCellsPerLine) {
            throw DataSourceError("line " + std::to_string(lineCount_ + 1) + " has more than " +
                                  std::to_string(limits_.maxCellsPerLine) + " cells");
        }
        if (!allValidUtf8_ && !plat::isValidUtf8(bytes)) {
            cells_.emplace_back();
        } else if (!mayHoldQuote) {
            cells_.push_back(bytes);
        } else {
            // Kept in a deque: its elements stay where they are while the line grows.
            if (collapsedUsed_ == collapsed_.size()) {
                collapsed_.emplace_back();
            }
            std::string& cell = collapsed_[collapsedUsed_++];
            collapseDoubledQuotes(bytes, cell);
            cells_.emplace_back(cell);
        }
    }

    void endLine() {
        ++lineCount_;
        sink_(cells_);
        cells_.clear();
        collapsedUsed_ = 0;
    }

    std::string_view bytes_;
    char separator_;
    bool allValidUtf8_;
    const TabDataLimits& limits_;
    const DelimitedViewSink& sink_;
    std::vector<std::string_view> cells_;
    std::deque<std::string> collapsed_; // the cells of this line that held doubled quotes
    std::size_t collapsedUsed_ = 0;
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
    normalizeLineEnds(text);
    // A whole text that is UTF-8 has only UTF-8 cells: cells end at ASCII bytes.
    const bool allValid = textIsUtf8 || plat::isValidUtf8(text);
    Tokenizer(text, separator, allValid, limits, sink).run();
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
