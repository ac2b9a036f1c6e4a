#pragma once

#include "host/UIDRef.h"

#include <optional>
#include <vector>

namespace host {

// The composed lines of a story, in text order, as composition laid them into its frames.
class IWaxStrand {
public:
    struct Line {
        int32_t start = 0; // first text index
        int32_t end = 0;   // after the last; a paragraph's last line holds its return
        PMReal top = 0;    // pasteboard coordinates
        PMReal baseline = 0;
        PMReal height = 0;
    };

    explicit IWaxStrand(const UIDRef& story) : story_(story) {}

    // Up to date; nothing (no line iterator) for a story without frames or composer.
    std::optional<std::vector<Line>> lines() const;

private:
    UIDRef story_;
};

} // namespace host
