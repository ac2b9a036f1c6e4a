#pragma once

#include <memory>
#include <optional>
#include <string>

namespace qv {
class MyTabData;
}

// The data table of a file for a verb. A missing path, a folder, an unreadable file or an alert
// that the load raises is a VerbError: the table itself would answer each with an empty table.
std::shared_ptr<qv::MyTabData> loadDataTable(const std::string& path,
                                             const std::optional<std::string>& sheet);
