#pragma once

#include <cstdint>

namespace qv {

// What the about box reports back to a caller that asks.
struct xtaboutxtrec {
    std::uint8_t shown = 0; // 1 once the about box was shown
};

// The about box: "about" with the product's name and version, "copyright" with the year as
// its informative text. The record, when given, is marked as shown. Returns 0.
int doAbout(xtaboutxtrec* rec);

} // namespace qv
