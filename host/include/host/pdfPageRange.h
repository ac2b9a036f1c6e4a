#pragma once

#include "host/Types.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// The application's PDF page-range preference: mode 0 exports all pages, mode 1 the pages the
// text names.
struct PDFPageRangePrefs {
    int32_t mode = 0;
    std::string text;
    bool operator==(const PDFPageRangePrefs&) const = default;
};

struct PageRangeLimits {
    std::size_t maxTextBytes = 1 << 20; // a merge run names each page once per copy
    std::size_t maxPages = 1'000'000;   // pages one export may draw
};

// Parses a page range: a comma list of page numbers `n` and ranges `a-b` (1-based, a <= b,
// blanks allowed around numbers, commas and dashes). The pages come out as 0-based indexes in
// the order written, repeats kept: "1,2,1" gives {0, 1, 0}. kOutOfRange for a page outside
// 1..pageCount or a list longer than the limit, kBadFileFormat for malformed text; `message`
// says what is wrong and `pageIndexes` is left as it was.
ErrorCode parsePageRange(std::string_view text, int32_t pageCount,
                         std::vector<int32_t>& pageIndexes, std::string& message,
                         const PageRangeLimits& limits = {});

// The pages an export draws under the preference: all of them for mode 0, the parsed text for
// mode 1; any other mode is kBadFileFormat.
ErrorCode pagesForPageRange(const PDFPageRangePrefs& prefs, int32_t pageCount,
                            std::vector<int32_t>& pageIndexes, std::string& message,
                            const PageRangeLimits& limits = {});

} // namespace host
