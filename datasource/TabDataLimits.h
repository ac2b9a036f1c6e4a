#pragma once

#include <cstddef>
#include <cstdint>

namespace qv {

// Bounds on what one data table may take from a file, so that a hostile or broken file ends in
// a clear error instead of exhausting memory. Tests shrink them.
struct TabDataLimits {
    // The whole text is held in memory together with its records; the text reader reads no
    // more than this either.
    std::uint64_t maxFileBytes = std::uint64_t{512} << 20;
    // A header this wide is no mail-merge table; every record would carry that many entries.
    std::size_t maxColumns = 16384;
    // Cells of one line; a line of separators alone must not grow without bound.
    std::size_t maxCellsPerLine = 1u << 20;
    // Cells over all records after padding: a wide header over many short lines multiplies.
    std::uint64_t maxRecordCells = std::uint64_t{1} << 28;
    // Text over all cells of all records: what a spreadsheet's script or a file gives is held
    // whole, however few cells carry it.
    std::uint64_t maxCellBytes = std::uint64_t{1} << 30;
};

} // namespace qv
