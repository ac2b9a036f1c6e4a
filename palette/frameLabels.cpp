/*
 * Works out where a frame's number label sits and which of an item's eight OMR marks are set,
 * without drawing anything. frameLabel passes its scale through labelScale and its text through
 * frameLabelText, then measures from the item's top-right corner; omrMarks needs only the number.
 * No state is kept between calls.
 */
#include "palette/frameLabels.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

constexpr double kLabelPoints = 12;    // the label's height on screen
constexpr double kBaselinePoints = 10; // its baseline below the box's top, on screen
constexpr float kInset = 2;            // from the item's edges, in document units

} // namespace

double labelScale(double viewScale) {
    return std::isfinite(viewScale) && viewScale > 0 ? viewScale : 1.0;
}

std::string frameLabelText(const std::string& column, std::int32_t frameNum) {
    return column + "#" + std::to_string(frameNum);
}

FrameLabel frameLabel(const std::string& column, std::int32_t frameNum, double scale,
                      const host::PMRect& bounds, double advance) {
    const double s = labelScale(scale);
    const auto l = static_cast<float>(bounds.left);
    const auto t = static_cast<float>(bounds.top);
    const auto r = static_cast<float>(bounds.right);
    const auto b = static_cast<float>(bounds.bottom);
    // max and min find the right and top edges even if the bounds come with their sides swapped.
    const double x = std::max(l, r) - kInset;
    const double y = std::min(t, b) + kInset;
    FrameLabel label;
    label.text = frameLabelText(column, frameNum);
    label.fontSize = kLabelPoints / s;
    label.boxX = x - advance;
    label.boxY = y;
    label.boxWidth = advance + 1;
    label.boxHeight = kLabelPoints / s;
    label.textX = x - advance;
    label.baseline = y + kBaselinePoints / s;
    return label;
}

std::array<bool, 8> omrMarks(std::int64_t n) {
    // n & 7 is n mod 8 for negative numbers too.
    const auto bits = static_cast<std::uint64_t>(n) & 7u;
    std::array<bool, 8> marks{};
    marks[0] = marks[1] = marks[2] = marks[7] = true;
    marks[3] = (bits & 1u) != 0;
    marks[4] = (bits & 2u) != 0;
    marks[5] = (bits & 4u) != 0;
    // marks[6] is still false here and so not counted: n = 5 gives six others, an even count, so
    // it is set, making seven.
    const auto others = std::count(marks.begin(), marks.end(), true);
    marks[6] = others % 2 == 0;
    return marks;
}

} // namespace qv
