#pragma once

#include <optional>
#include <string>
#include <vector>

// The parts of the palette's commands that need no window: the rows of the column table and
// the text the path list puts on the pasteboard.
namespace qv {

// Rows of the column table: the columns, then, when there are columns and rules, a separator
// row and the rules. Rules alone list nothing.
long columnTableRowCount(std::size_t columns, std::size_t rules);
// Row r: column r below the column count, "-" at it (also where no row lists it), the rule
// r - columns - 1 after it; nil below 0 and past the rules.
std::optional<std::string> columnTableRow(const std::vector<std::string>& columns,
                                          const std::vector<std::string>& rules, long row);

// The paths the chosen items stand for, in the order chosen: a folder gives its direct entries
// (sub-folders too), anything else itself; only what exists and whose name does not begin
// with "." stays. A folder and a file in it both chosen give that file twice.
std::vector<std::string> collectPathList(const std::vector<std::string>& chosen);
// The order of the platform's file browser (numbers inside names by value).
void sortPathList(std::vector<std::string>& paths);
// The header first when it is not empty, then the paths, joined by carriage returns.
std::string joinPathList(const std::string& header, const std::vector<std::string>& paths);

} // namespace qv
