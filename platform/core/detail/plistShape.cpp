/*
 * Measures a property list's nesting and size from its raw bytes, without building a tree. The XML
 * check is one pass over the text that counts open elements. The binary check has BinaryGraph read
 * the trailer first, since its object lookups depend on the sizes found there, then walks from the
 * top object with a stack of its own instead of recursion. An object is opened once, and its
 * finished depth and node count are reused at further references, so sharing is counted in full
 * but not walked again.
 */
#include "platform/core/detail/plistShape.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace plat::detail {

namespace {

// Index just past the first `close` at or after `from`, or the end of the text.
std::size_t skipPast(std::string_view text, std::size_t from, std::string_view close) {
    const std::size_t at = text.find(close, from);
    return at == std::string_view::npos ? text.size() : at + close.size();
}

// Index just past the '>' closing a tag that starts at `from`, quoted values skipped.
std::size_t skipTag(std::string_view text, std::size_t from) {
    // Holds the quote character that opened the value, so only the same one ends it: in <a b="it's
    // > c"> neither the apostrophe nor the inner '>' ends the tag.
    char quote = 0;
    for (std::size_t i = from; i < text.size(); ++i) {
        const char c = text[i];
        if (quote != 0) {
            quote = c == quote ? 0 : quote;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return text.size();
}

// The DOCTYPE may carry an internal subset in brackets, with '>' inside it.
std::size_t skipDoctype(std::string_view text, std::size_t from) {
    const std::size_t bracket = text.find('[', from);
    const std::size_t close = text.find('>', from);
    // A '[' after the first '>' belongs to the body, such as a CDATA section, and must not be
    // taken for a subset.
    if (bracket != std::string_view::npos && bracket < close) {
        return skipPast(text, bracket, "]>");
    }
    return close == std::string_view::npos ? text.size() : close + 1;
}

} // namespace

bool xmlPlistWithinDepth(std::string_view bytes, std::size_t maxDepth) {
    std::size_t depth = 0;
    std::size_t i = 0;
    while ((i = bytes.find('<', i)) != std::string_view::npos) {
        const std::string_view rest = bytes.substr(i);
        // The longer prefixes must be tried before "<!": taken as a DOCTYPE, <!-- <a> <b> -->
        // would end at the first '>' and <b> would be counted as an element. Each branch moves i
        // past this '<', so the scan ends.
        if (rest.starts_with("<!--")) {
            i = skipPast(bytes, i + 4, "-->");
        } else if (rest.starts_with("<![CDATA[")) {
            i = skipPast(bytes, i + 9, "]]>");
        } else if (rest.starts_with("<?")) {
            i = skipPast(bytes, i + 2, "?>");
        } else if (rest.starts_with("<!")) {
            i = skipDoctype(bytes, i + 2);
        } else if (rest.starts_with("</")) {
            // Stray closing tags leave the depth at 0; an unsigned count would otherwise wrap and
            // fail the next opening tag.
            depth = depth > 0 ? depth - 1 : 0;
            i = skipTag(bytes, i + 2);
        } else {
            const std::size_t end = skipTag(bytes, i + 1);
            const bool selfClosing =
                end >= 2 && end <= bytes.size() && bytes[end - 1] == '>' && bytes[end - 2] == '/';
            // A self-closing element never raises the depth, so <a/> passes even with maxDepth 0,
            // where <a> is refused.
            if (!selfClosing && ++depth > maxDepth) {
                return false;
            }
            i = end;
        }
    }
    return true;
}

namespace {

// The parts of a binary property list that shape its object graph.
class BinaryGraph {
public:
    explicit BinaryGraph(std::string_view bytes) : bytes_(bytes) {}

    // Must succeed before the other methods are used: it sets the sizes and the table position
    // they compute with. The fields sit in the last 32 bytes, and the counts are big-endian.
    bool readTrailer() {
        constexpr std::size_t kHeader = 8;
        constexpr std::size_t kTrailer = 32;
        if (bytes_.size() < kHeader + kTrailer) {
            return false;
        }
        const std::size_t t = bytes_.size() - kTrailer;
        offsetSize_ = byteAt(t + 6);
        refSize_ = byteAt(t + 7);
        const auto count = number(t + 8, 8);
        const auto top = number(t + 16, 8);
        const auto table = number(t + 24, 8);
        // Dividing the space between table and trailer avoids an overflow in count times
        // offsetSize_. With the trailer at 18, the table at 12 and 1-byte offsets, at most 6
        // objects fit. Since top is below count, a list that passes has at least one object.
        if (offsetSize_ == 0 || offsetSize_ > 8 || refSize_ == 0 || refSize_ > 8 || !count ||
            !top || !table || *top >= *count || *table >= t ||
            *count > (t - *table) / offsetSize_) {
            return false;
        }
        count_ = static_cast<std::size_t>(*count);
        top_ = static_cast<std::size_t>(*top);
        table_ = static_cast<std::size_t>(*table);
        return true;
    }

    std::size_t count() const { return count_; }
    std::size_t top() const { return top_; }

    // The objects a container refers to (keys and values of a dictionary); nullopt for a
    // scalar or an object that cannot be read.
    std::optional<std::vector<std::size_t>> children(std::size_t object) const {
        const auto offset = number(table_ + object * offsetSize_, offsetSize_);
        // Objects lie before the offset table, so an offset at or past it is refused.
        if (!offset || *offset >= table_) {
            return std::nullopt;
        }
        std::size_t at = static_cast<std::size_t>(*offset);
        const unsigned marker = byteAt(at++);
        const unsigned kind = marker >> 4;
        if (kind != 0xA && kind != 0xC && kind != 0xD) {
            return std::nullopt;
        }
        // The low four bits hold the length, and 0xF means that an integer object with the real
        // length follows. The bytes AF 11 01 00 start an array: 0x11 says 2 bytes wide, giving 256
        // references.
        std::uint64_t length = marker & 0xF;
        if (length == 0xF) {
            const unsigned sizeMarker = byteAt(at++);
            if ((sizeMarker >> 4) != 0x1 || (sizeMarker & 0xF) > 3) {
                return std::nullopt;
            }
            const std::size_t width = std::size_t{1} << (sizeMarker & 0xF);
            const auto n = number(at, width);
            if (!n) {
                return std::nullopt;
            }
            length = *n;
            at += width;
        }
        // A dictionary stores its key references and then its value references, so D2 is followed
        // by 4. Doubling a huge length can wrap, which is why length is also compared by itself
        // below; the min keeps the subtraction from going below zero.
        const std::uint64_t refs = kind == 0xD ? length * 2 : length;
        if (length > table_ || refs > (table_ - std::min(at, table_)) / refSize_) {
            return std::nullopt;
        }
        std::vector<std::size_t> out;
        out.reserve(static_cast<std::size_t>(refs));
        for (std::uint64_t r = 0; r < refs; ++r) {
            const auto ref = number(at + static_cast<std::size_t>(r) * refSize_, refSize_);
            // Callers index their per-object vectors with these numbers, so each must be below the
            // object count.
            if (!ref || *ref >= count_) {
                return std::nullopt;
            }
            out.push_back(static_cast<std::size_t>(*ref));
        }
        return out;
    }

    // True for a text (ASCII or UTF-16) that holds a U+0000: libplist asserts that a text's
    // length is its C string's, and aborts the process on one.
    bool isTextWithNul(std::size_t object) const {
        const auto offset = number(table_ + object * offsetSize_, offsetSize_);
        if (!offset || *offset >= table_) {
            return false;
        }
        std::size_t at = static_cast<std::size_t>(*offset);
        const unsigned marker = byteAt(at++);
        const unsigned kind = marker >> 4;
        if (kind != 0x5 && kind != 0x6) {
            return false;
        }
        std::uint64_t length = marker & 0xF;
        if (length == 0xF) {
            const unsigned sizeMarker = byteAt(at++);
            if ((sizeMarker >> 4) != 0x1 || (sizeMarker & 0xF) > 3) {
                return false;
            }
            const std::size_t width = std::size_t{1} << (sizeMarker & 0xF);
            const auto n = number(at, width);
            if (!n) {
                return false;
            }
            length = *n;
            at += width;
        }
        const std::size_t unit = kind == 0x6 ? 2 : 1;
        // The length is capped before it is multiplied, so the product stays small, and the scan
        // never runs into the offset table even when the stated length does.
        const std::size_t end =
            std::min<std::uint64_t>(table_, at + std::min<std::uint64_t>(length, table_) * unit);
        // Steps by whole units: the UTF-16 bytes 41 00 00 42 hold two zero bytes in a row but no
        // U+0000.
        for (std::size_t i = at; i + unit <= end; i += unit) {
            if (byteAt(i) == 0 && (unit == 1 || byteAt(i + 1) == 0)) {
                return true;
            }
        }
        return false;
    }

private:
    // Reads past the end give 0, which no marker test here accepts as a container, a text or an
    // integer size.
    unsigned byteAt(std::size_t at) const {
        return at < bytes_.size() ? static_cast<unsigned char>(bytes_[at]) : 0u;
    }

    // A big-endian unsigned number of `width` bytes at `at`.
    std::optional<std::uint64_t> number(std::size_t at, std::size_t width) const {
        // Comparing width with the bytes left, after at is known to be in range, avoids an
        // overflow in at + width.
        if (at > bytes_.size() || width > bytes_.size() - at) {
            return std::nullopt;
        }
        std::uint64_t v = 0;
        for (std::size_t k = 0; k < width; ++k) {
            v = (v << 8) | byteAt(at + k);
        }
        return v;
    }

    std::string_view bytes_;
    std::size_t offsetSize_ = 0;
    std::size_t refSize_ = 0;
    std::size_t count_ = 0;
    std::size_t top_ = 0;
    std::size_t table_ = 0;
};

} // namespace

bool binaryPlistWithinBounds(std::string_view bytes, std::size_t maxDepth, std::size_t maxNodes) {
    BinaryGraph graph(bytes);
    if (!graph.readTrailer()) {
        return true;
    }
    // kOpen means the object is on the current path, so meeting it again is a cycle; kDone means
    // its depth and node count are final.
    enum class Mark : std::uint8_t { kNew, kOpen, kDone };
    std::vector<Mark> marks(graph.count(), Mark::kNew);
    // Per object: levels of containers at and below it, and nodes it expands to.
    std::vector<std::size_t> depths(graph.count(), 0);
    std::vector<std::size_t> nodes(graph.count(), 1);
    struct Frame {
        std::size_t object;
        std::vector<std::size_t> children;
        std::size_t next = 0;
    };
    std::vector<Frame> stack;
    bool textWithNul = false;
    // Scalars get a frame too, with no children and depth 0, and are closed on the next turn. An
    // empty container starts at depth 1.
    auto open = [&](std::size_t object) {
        marks[object] = Mark::kOpen;
        textWithNul = textWithNul || graph.isTextWithNul(object);
        auto kids = graph.children(object);
        stack.push_back({object, kids ? std::move(*kids) : std::vector<std::size_t>{}, 0});
        depths[object] = kids ? 1 : 0;
    };
    open(graph.top());
    if (textWithNul) {
        return false;
    }
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next == frame.children.size()) {
            marks[frame.object] = Mark::kDone;
            stack.pop_back();
            continue;
        }
        const std::size_t child = frame.children[frame.next];
        if (marks[child] == Mark::kOpen) {
            return false; // a container inside itself
        }
        if (marks[child] == Mark::kNew) {
            // The child's results are taken in once it is done, on the next turn.
            if (stack.size() > maxDepth + 1) {
                return false;
            }
            // open pushes onto the stack, which can move the frames, so the reference `frame` must
            // not be used after it. next is left as it is: the same child comes up again as kDone
            // and is then added to its parent.
            open(child);
            if (textWithNul) {
                return false;
            }
            continue;
        }
        ++frame.next;
        const std::size_t parent = frame.object;
        depths[parent] = std::max(depths[parent], depths[child] + 1);
        // Added once per reference, not once per object. An array naming one scalar twice counts 1
        // + 1 + 1 = 3 nodes, and an array naming that array twice counts 1 + 3 + 3 = 7, so a few
        // objects can reach maxNodes.
        nodes[parent] = nodes[parent] + std::min(nodes[child], maxNodes);
        if (depths[parent] > maxDepth + 1 || nodes[parent] > maxNodes) {
            return false;
        }
    }
    return true;
}

} // namespace plat::detail
