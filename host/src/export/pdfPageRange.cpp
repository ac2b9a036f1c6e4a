/*
 * Turns a page-range preference into zero-based page indexes. pagesForPageRange picks the mode: 0
 * lists the whole document, 1 goes through parsePageRange, and other values are refused.
 * parsePageRange reads comma-separated pages and ranges with a RangeScanner that moves one
 * position forward through the text. On failure both leave pageIndexes as it was and explain
 * themselves in message.
 */
#include "host/pdfPageRange.h"

#include <charconv>

namespace host {

namespace {

bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

class RangeScanner {
public:
    explicit RangeScanner(std::string_view text) : text_(text) {}

    void skipBlanks() {
        while (pos_ < text_.size() && isBlank(text_[pos_])) {
            ++pos_;
        }
    }
    bool atEnd() const { return pos_ >= text_.size(); }
    // Skips blanks first and consumes c only when it is next, so "1 - 3" reads like "1-3". On
    // false the position stands at the next non-blank character.
    bool take(char c) {
        skipBlanks();
        if (!atEnd() && text_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // A decimal number; false for none. `tooLarge` tells a number beyond 32 bits.
    bool number(int64_t& value, bool& tooLarge) {
        skipBlanks();
        const char* begin = text_.data() + pos_;
        const char* end = text_.data() + text_.size();
        if (begin == end || *begin < '0' || *begin > '9') {
            return false;
        }
        // from_chars leaves v at 0 when the number does not fit 32 bits, so the caller must look
        // at tooLarge before it trusts value. A sign is not accepted: "-3" is no number here.
        int32_t v = 0;
        auto [ptr, ec] = std::from_chars(begin, end, v);
        while (ptr < end && *ptr >= '0' && *ptr <= '9') {
            ++ptr; // the digits of a number too large for from_chars
        }
        pos_ = static_cast<std::size_t>(ptr - text_.data());
        tooLarge = ec == std::errc::result_out_of_range;
        value = v;
        return true;
    }
    std::size_t position() const { return pos_; }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

} // namespace

ErrorCode parsePageRange(std::string_view text, int32_t pageCount,
                         std::vector<int32_t>& pageIndexes, std::string& message,
                         const PageRangeLimits& limits) {
    if (text.size() > limits.maxTextBytes) {
        message = "the page range is too long";
        return kOutOfRange;
    }
    RangeScanner scan(text);
    std::vector<int32_t> pages;
    // Positions are reported from 1. For "3-x" the scanner stops at offset 2, so the message says
    // character 3.
    auto malformed = [&](const char* what) {
        message = std::string(what) + " at character " + std::to_string(scan.position() + 1) +
                  " of the page range \"" + std::string(text) + "\"";
        return kBadFileFormat;
    };
    auto outOfRange = [&](int64_t page, bool tooLarge) {
        message = "page " + (tooLarge ? std::string("number") : std::to_string(page)) +
                  " is outside the document's " + std::to_string(pageCount) + " pages";
        return kOutOfRange;
    };
    // The body runs before the first comma test, so an empty text fails with a missing page
    // number, and so does "2," after its comma. With ten pages, "1-3, 5" gives 0, 1, 2, 4. Order
    // and repeats are kept: "2,2" gives 1, 1.
    do {
        int64_t first = 0;
        bool tooLarge = false;
        if (!scan.number(first, tooLarge)) {
            return malformed("a page number is missing");
        }
        if (tooLarge || first < 1 || first > pageCount) {
            return outOfRange(first, tooLarge);
        }
        int64_t last = first;
        if (scan.take('-')) {
            if (!scan.number(last, tooLarge)) {
                return malformed("the range's last page is missing");
            }
            if (tooLarge || last < 1 || last > pageCount) {
                return outOfRange(last, tooLarge);
            }
            if (last < first) {
                return malformed("the range runs backwards");
            }
        }
        // Tested before the pages are added, so a huge range costs no memory. pages.size() never
        // exceeds maxPages here, which keeps the unsigned subtraction from wrapping. With a limit
        // of 5 and 3 pages held, "7-9" needs 3 but only 2 are left.
        if (static_cast<std::size_t>(last - first + 1) > limits.maxPages - pages.size()) {
            message =
                "the page range names more than " + std::to_string(limits.maxPages) + " pages";
            return kOutOfRange;
        }
        for (int64_t p = first; p <= last; ++p) {
            pages.push_back(static_cast<int32_t>(p - 1));
        }
    } while (scan.take(','));
    // Whatever follows the last item is an error, so "1 2" is refused at the 2 and not read as
    // page 1.
    scan.skipBlanks();
    if (!scan.atEnd()) {
        return malformed("unexpected text");
    }
    pageIndexes = std::move(pages);
    return kSuccess;
}

ErrorCode pagesForPageRange(const PDFPageRangePrefs& prefs, int32_t pageCount,
                            std::vector<int32_t>& pageIndexes, std::string& message,
                            const PageRangeLimits& limits) {
    if (prefs.mode == 1) {
        return parsePageRange(prefs.text, pageCount, pageIndexes, message, limits);
    }
    if (prefs.mode != 0) {
        message = "unknown page-range mode " + std::to_string(prefs.mode);
        return kBadFileFormat;
    }
    // The negative test comes first because the cast would turn -1 into a huge size. A count of 0
    // is accepted and gives an empty list.
    if (pageCount < 0 || static_cast<std::size_t>(pageCount) > limits.maxPages) {
        message = "the document has too many pages";
        return kOutOfRange;
    }
    std::vector<int32_t> pages(static_cast<std::size_t>(pageCount));
    for (int32_t i = 0; i < pageCount; ++i) {
        pages[static_cast<std::size_t>(i)] = i;
    }
    pageIndexes = std::move(pages);
    return kSuccess;
}

} // namespace host
