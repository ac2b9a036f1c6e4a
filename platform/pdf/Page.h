#pragma once

#include "platform/core/geometry.h"

#include <cstddef>
#include <string>

namespace plat::pdf {

// One page of an open Document, as the page view framework hands it out: where it lives (the
// file and its 1-based number) and its boxes in points, inheritance and defaults applied
// (media box [0 0 612 792], crop box the media box, trim box the crop box). A plain value: it
// stays usable after its document is closed, and renders as long as the file is there.
class Page {
public:
    Page(std::string documentPath, std::size_t number, Rect mediaBox, Rect cropBox, Rect trimBox)
        : documentPath_(std::move(documentPath)), number_(number), mediaBox_(mediaBox),
          cropBox_(cropBox), trimBox_(trimBox) {}

    // Absolute; empty for a document opened from memory (such pages cannot be rendered).
    const std::string& documentPath() const { return documentPath_; }
    std::size_t number() const { return number_; }
    const Rect& mediaBox() const { return mediaBox_; }
    const Rect& cropBox() const { return cropBox_; }
    const Rect& trimBox() const { return trimBox_; }

private:
    std::string documentPath_;
    std::size_t number_;
    Rect mediaBox_;
    Rect cropBox_;
    Rect trimBox_;
};

} // namespace plat::pdf
