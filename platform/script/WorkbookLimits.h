#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

// Bounds on what the workbook application takes from one archive, so that a hostile or broken
// workbook ends in a script error instead of exhausting memory. Tests shrink them.
struct WorkbookLimits {
    std::uint64_t maxArchiveBytes = std::uint64_t{256} << 20;
    std::size_t maxEntries = 10000;
    // A member is inflated whole before it is parsed; its declared size is not trusted.
    std::uint64_t maxMemberBytes = std::uint64_t{64} << 20;
    // Everything one open of a workbook inflates, over all its members.
    std::uint64_t maxOpenBytes = std::uint64_t{512} << 20;
    std::size_t maxSharedStrings = std::size_t{1} << 21;
    // Cells of one answer (rows times columns), and cells kept of one sheet.
    std::uint64_t maxAnswerCells = std::uint64_t{1} << 24;
};

} // namespace plat
