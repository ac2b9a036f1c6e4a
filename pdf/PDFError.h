#pragma once

#include <stdexcept>

namespace qv {

// An error inside the PDF engine; caught and shown at the engine's entries.
class PDFError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace qv
