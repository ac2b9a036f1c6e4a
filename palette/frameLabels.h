#pragma once

#include "host/Geometry.h"

#include <array>
#include <cstdint>
#include <string>

// The frame-number labels on the layout view and the OMR marks, as pure geometry: the draw
// handler only carries them out on the host's graphics port.
namespace qv {

// One label: "<column>#<n>", red on a white box just inside the item's top-right corner.
struct FrameLabel {
    std::string text;
    double fontSize = 12; // 12 points on screen at any zoom
    double boxX = 0;      // the white box: left edge, top, width, height
    double boxY = 0;
    double boxWidth = 0;
    double boxHeight = 0;
    double textX = 0; // where the text starts, on its baseline
    double baseline = 0;
};

// The view's x scale (1.0 for a scale that is not a positive finite number: no view, or a
// view that has none).
double labelScale(double viewScale);
// "%@#%d": the column ("" when unbound) and the frame number.
std::string frameLabelText(const std::string& column, std::int32_t frameNum);
// The label for the item's bounds (taken as 32-bit floats, as the host hands them), the view's
// scale as labelScale gives it and the text's advance width at the label's font size. The
// 2-unit inset from the corner is not scaled with the zoom; the box and the font are.
FrameLabel frameLabel(const std::string& column, std::int32_t frameNum, double scale,
                      const host::PMRect& bounds, double advance);

// The eight OMR marks of an item with OMR number n, top to bottom: positions 0, 1, 2 and 7
// always, 3 to 5 the bits 0 to 2 of n mod 8, and 6 whenever the others are an even count, so
// that the count of marks is always odd.
std::array<bool, 8> omrMarks(std::int64_t n);

// The geometry of the marks: each a filled rectangle at the item's left edge, kOMRMarkStep
// below the one before it.
inline constexpr double kOMRMarkStep = 9;
inline constexpr double kOMRMarkWidth = 28.913385;
inline constexpr double kOMRMarkHeight = 0.72;

} // namespace qv
