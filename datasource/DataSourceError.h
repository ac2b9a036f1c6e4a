#pragma once

#include <stdexcept>
#include <string>

namespace qv {

// A data file that cannot be read as a table: what went wrong and, where known, the file.
// Raised inside the data sources only; the table's load catches it and shows its description.
class DataSourceError : public std::runtime_error {
public:
    explicit DataSourceError(const std::string& what) : std::runtime_error(what) {}
};

} // namespace qv
