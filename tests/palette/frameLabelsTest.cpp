/*
 * Checks where a frame's label lands and which marks encode a number, through plain calls that
 * need no document. The geometry cases compare labels with values worked out by hand, for a zero
 * or NaN scale and reversed bounds too. A second test pins the rounding to float, and a third the
 * pattern of the marks.
 */
#include "palette/frameLabels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

TEST(FrameLabels, TextAndGeometry) {
    const struct {
        const char* label;
        std::string column;
        int32_t n;
        double scale;
        host::PMRect bounds;
        double advance;
        // First case: the right edge 110 less the inset 2 and the advance 30 puts the text at 78,
        // in a box one wider, 31. At scale 2 the size halves to 6, but 110 - 2 - 8 = 100.
        qv::FrameLabel expected;
    } cases[] = {
        {"bound, 100 %",
         "Photo",
         12,
         1,
         {10, 20, 110, 70},
         30,
         {"Photo#12", 12, 78, 22, 31, 12, 78, 32}},
        {"unbound, 200 %: half the size, the inset stays",
         "",
         3,
         2,
         {10, 20, 110, 70},
         8,
         {"#3", 6, 100, 22, 9, 6, 100, 27}},
        {"bounds given the other way round",
         "",
         1,
         1,
         {110, 70, 10, 20},
         10,
         {"#1", 12, 98, 22, 11, 12, 98, 32}},
        {"no scale to speak of: 1",
         "",
         1,
         0,
         {0, 0, 0, 0},
         10,
         {"#1", 12, -12, 2, 11, 12, -12, 12}},
        {"not a number: 1",
         "",
         1,
         std::numeric_limits<double>::quiet_NaN(),
         {0, 0, 0, 0},
         10,
         {"#1", 12, -12, 2, 11, 12, -12, 12}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const qv::FrameLabel l = qv::frameLabel(c.column, c.n, c.scale, c.bounds, c.advance);
        EXPECT_EQ(l.text, c.expected.text);
        EXPECT_DOUBLE_EQ(l.fontSize, c.expected.fontSize);
        EXPECT_DOUBLE_EQ(l.boxX, c.expected.boxX);
        EXPECT_DOUBLE_EQ(l.boxY, c.expected.boxY);
        EXPECT_DOUBLE_EQ(l.boxWidth, c.expected.boxWidth);
        EXPECT_DOUBLE_EQ(l.boxHeight, c.expected.boxHeight);
        EXPECT_DOUBLE_EQ(l.textX, c.expected.textX);
        EXPECT_DOUBLE_EQ(l.baseline, c.expected.baseline);
    }
}

TEST(FrameLabels, BoundsAreTakenAsThirtyTwoBitFloats) {
    const double right = 100.000000001; // a float makes it 100
    const qv::FrameLabel l = qv::frameLabel("", 1, 1, {0, 0.1, right, 50}, 0);
    EXPECT_DOUBLE_EQ(l.textX, 98);
    // The sum is rounded as a float before it is widened; adding in doubles would be off by about
    // 1e-7.
    EXPECT_DOUBLE_EQ(l.boxY, static_cast<double>(0.1f + 2.0f));
}

TEST(FrameLabels, OMRMarksAlwaysCountOdd) {
    for (int64_t n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 13, -1}) {
        SCOPED_TRACE(n);
        const auto marks = qv::omrMarks(n);
        EXPECT_TRUE(marks[0] && marks[1] && marks[2] && marks[7]);
        const auto bits = static_cast<uint64_t>(n) & 7u;
        EXPECT_EQ(marks[3], (bits & 1u) != 0);
        EXPECT_EQ(marks[4], (bits & 2u) != 0);
        EXPECT_EQ(marks[5], (bits & 4u) != 0);
        // 5 is 101 in binary and sets marks 3 and 5; with the four fixed marks that makes six, so
        // the total needs another to be odd.
        EXPECT_EQ(std::count(marks.begin(), marks.end(), true) % 2, 1);
    }
    EXPECT_EQ(qv::omrMarks(8), qv::omrMarks(0)) << "n mod 8";
}

} // namespace
