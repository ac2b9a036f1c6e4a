#pragma once

#include "host/UIDRef.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <vector>

// Two tools that prepare a template's frames for the merge. "FrameNumber" asks for the start
// and step with which the palette numbers the selected frames; "CopyFrames" duplicates each
// selected frame into a grid of columns and rows and numbers the copies on from their source
// frame, so that one designed label becomes a sheet of them, each taking its own record. UI
// plug-in only, main thread.
namespace qv {

// The record of "FrameNumber" (1 OK, 2 Cancel, 3 start, 4 step).
struct FrameNumberData {
    std::int64_t start = 1; // the frame number of the first selected frame
    std::int64_t step = 1;  // added for each further frame
};

// Sets the record to its preset (1, 1) and runs the dialog; true only for OK, which reads both
// fields back. Cancel leaves the preset and answers false.
bool getFrameNumberData(FrameNumberData& data);

// The record of "CopyFrames" (1 OK, 2 Cancel, 3 columns, 4 dx in millimetres, 5 rows, 6 dy in
// millimetres, 7 step).
struct CopyFramesData {
    std::int32_t columns = 0; // copies to the right of each frame in the first row
    float dx = 0;             // points between neighbouring copies in a row
    std::int32_t rows = 0;    // further rows below the first
    float dy = 0;             // points between rows
    std::int32_t step = 0;    // frame-number step between neighbouring grid positions
};

// More copies than this in one run are refused: each copy is a host command and an undo step.
inline constexpr std::int64_t kMaxCopies = 10'000;

// One copy of a grid: what its frame number grows by and its offset from the source frame.
struct GridCopy {
    std::int64_t delta = 0;
    float dx = 0;
    float dy = 0;
    bool operator==(const GridCopy&) const = default;
};

// Copies one source frame makes: columns in the first row, then (columns + 1) per further row
// while columns is at least 0; negative counts make nothing in their direction. 64 bits.
std::int64_t copyGridCount(const CopyFramesData& data);

// The copies of one source frame in the order they are made: the first row's c = 1...columns
// at (c dx, 0), then each further row r's c = 0...columns at (c dx, r dy). Grid position
// k = r (columns + 1) + c grows a numbered frame's number by k step and a static frame's by 0.
// Empty when copyGridCount is above kMaxCopies.
std::vector<GridCopy> copyGrid(const CopyFramesData& data, bool numbered);

// Runs "CopyFrames" for the frames (an array of UIDs of page items of doc) with the step preset
// to the document's count of distinct frame numbers, and on OK makes every frame's grid, each
// copy by its own command, then redraws the front document. OK refuses (the alert
// "tooManyCopies", the dialog open, nothing copied) more than kMaxCopies copies in all, and
// with a beep and the field focused a count outside 32 bits or a distance whose grid is not a
// finite number. True when the dialog ended with OK (also for no frames); false on Cancel.
bool copyFrames(host::UIDRef& doc, const plat::Value& frames);

// Duplicates the frame onto its spread layer, puts the copy at the source frame's position
// moved by (dx, dy), size unchanged, and adds delta to the copy's frame number when that is
// above 0. A command that cannot be made or fails makes no copy and nothing more happens.
void duplicateFrameOffset(host::UIDRef& frame, std::int64_t delta, float dx, float dy);

} // namespace qv
