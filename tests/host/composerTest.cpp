/*
 * Runs compose() on short stories and checks where lines, columns and inline boxes land, then
 * draws one line and reads back its pixels. Since the font has one advance for all characters used
 * for counting, break positions can be worked out by hand: column() makes boxes of ten characters
 * a line, sized from the values metrics() measures once. Lines are compared as spans() of UTF-16
 * positions, in which a line owns the space or return that ends it. So "aaaa bbbb " is 0 to 10.
 */
#include "text/composer.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using namespace host::detail;

namespace {

// DejaVu Sans Mono has one advance for every character, so fits are exact.
CharAttrs mono(double size = 10) {
    CharAttrs attrs;
    attrs.family = "DejaVu Sans Mono";
    attrs.size = size;
    return attrs;
}

ComposerInput input(std::u16string_view text, std::vector<ColumnBox> columns,
                    CharAttrs attrs = mono()) {
    ComposerInput in;
    in.text = text;
    // One run over the whole text, as start, length and attributes; the final return is included.
    in.charRuns.push_back({0, static_cast<int32_t>(text.size()), attrs});
    in.columns = std::move(columns);
    return in;
}

// Measured once, so the tests do not depend on the font's exact metrics.
struct Metrics {
    double lineHeight = 0;
    double advance = 0;
};

// The box is wide enough for one line of ten letters. The return adds no width, so a tenth of the
// line width is one advance. A function-local static is initialised once even when threads race
// for it.
const Metrics& metrics() {
    static const Metrics m = [] {
        const std::u16string text = u"xxxxxxxxxx\r";
        Composition c = compose(input(text, {{0, 0, 1000, 1000}}));
        return Metrics{c.lines.at(0).height, c.lines.at(0).width / 10};
    }();
    return m;
}

// A column `lines` lines high that holds ten characters a line.
ColumnBox column(double left, double top, double lines) {
    // The half advance is slack: rounding cannot push the tenth character out, and an eleventh
    // still does not fit. The height has no slack and is an exact multiple of the line height.
    const Metrics& m = metrics();
    return {left, top, left + 10.5 * m.advance, top + lines * m.lineHeight};
}

// Four lines of "aaaa bbbb " at ten characters a line.
constexpr std::u16string_view kFourLines = u"aaaa bbbb cccc dddd eeee ffff gggg hhhh\r";

// The end is exclusive, and column is an index into the input's columns.
struct Span {
    int32_t start;
    int32_t end;
    int32_t column;
    bool operator==(const Span&) const = default;
};

std::vector<Span> spans(const Composition& c) {
    std::vector<Span> out;
    for (const ComposedLine& line : c.lines) {
        out.push_back({line.start, line.end, line.column});
    }
    return out;
}

} // namespace

TEST(composer, MonospaceMetricsAreFixed) {
    EXPECT_GT(metrics().lineHeight, 10);
    // About 0.602 of the font size of 10. The other tests work with measured values, so this is
    // where a substituted font shows up plainly.
    EXPECT_NEAR(metrics().advance, 6.02, 0.01);
}

TEST(composer, OversetTable) {
    const double lh = metrics().lineHeight;
    struct Row {
        const char* label;
        std::u16string text;
        std::vector<ColumnBox> columns;
        bool overset;
        int32_t placedEnd;
        std::vector<Span> lines;
    };
    // placedEnd is the index after the last unit that found room. Forty units in three lines of
    // ten stop at 30 and are overset. A final empty paragraph needs no room: "aaaa" and two
    // returns end at 5 of 6 without overset. An empty paragraph in the middle takes a line, so in
    // the next row the "b" has no room and placement stops at 6 of 8. Columns too low or too
    // narrow for a line are passed over, and the text goes to the next one.
    const std::vector<Row> rows = {
        {"text that fits",
         u"aaaa bbbb cccc dddd eeee ffff\r",
         {column(0, 0, 3)},
         false,
         30,
         {{0, 10, 0}, {10, 20, 0}, {20, 30, 0}}},
        {"one more line is overset",
         std::u16string(kFourLines),
         {column(0, 0, 3)},
         true,
         30,
         {{0, 10, 0}, {10, 20, 0}, {20, 30, 0}}},
        {"two threaded frames take what one cannot",
         std::u16string(kFourLines),
         {column(0, 0, 2), column(0, 200, 2)},
         false,
         40,
         {{0, 10, 0}, {10, 20, 0}, {20, 30, 1}, {30, 40, 1}}},
        {"two-column frame fills column 1, then column 2",
         std::u16string(kFourLines),
         {column(0, 0, 2), column(80, 0, 2)},
         false,
         40,
         {{0, 10, 0}, {10, 20, 0}, {20, 30, 1}, {30, 40, 1}}},
        {"no column: a character is overset", u"a\r", {}, true, 0, {}},
        {"no column: an empty story is not overset", u"\r", {}, false, 0, {}},
        {"empty story in a frame", u"\r", {column(0, 0, 1)}, false, 1, {{0, 1, 0}}},
        {"the final return needs no room", u"aaaa\r\r", {column(0, 0, 1)}, false, 5, {{0, 5, 0}}},
        {"an empty paragraph before the last takes a line",
         u"aaaa\r\rb\r",
         {column(0, 0, 2)},
         true,
         6,
         {{0, 5, 0}, {5, 6, 0}}},
        {"a column where not one line fits is skipped",
         u"aaaa bbbb cccc\r",
         {{0, 0, 100, lh / 2}, column(0, 100, 2)},
         false,
         15,
         {{0, 10, 1}, {10, 15, 1}}},
        {"a column one hair too short",
         u"aaaa bbbb cccc\r",
         {{0, 0, column(0, 0, 2).right, 2 * lh - 0.01}},
         true,
         10,
         {{0, 10, 0}}},
        {"a zero-width column is skipped",
         u"aaaa\r",
         {{0, 0, 0, 100}, column(0, 0, 1)},
         false,
         5,
         {{0, 5, 1}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        Composition c = compose(input(row.text, row.columns));
        EXPECT_EQ(c.overset, row.overset);
        EXPECT_EQ(c.placedEnd, row.placedEnd);
        EXPECT_EQ(spans(c), row.lines);
        // There is a result for each input column, even one that took no text, so column indexes
        // mean the same on both sides.
        EXPECT_EQ(c.columns.size(), row.columns.size());
    }
}

TEST(composer, LinesStackDownTheirColumns) {
    const Metrics& m = metrics();
    Composition c = compose(input(kFourLines, {column(0, 0, 2), column(80, 30, 2)}));
    ASSERT_EQ(c.lines.size(), 4U);
    EXPECT_DOUBLE_EQ(c.lines[0].left, 0);
    EXPECT_DOUBLE_EQ(c.lines[0].top, 0);
    EXPECT_DOUBLE_EQ(c.lines[1].top, m.lineHeight);
    // The third line opens the second column and takes its position from that box, not from the
    // line above it.
    EXPECT_DOUBLE_EQ(c.lines[2].left, 80);
    EXPECT_DOUBLE_EQ(c.lines[2].top, 30);
    EXPECT_DOUBLE_EQ(c.lines[3].top, 30 + m.lineHeight);
    EXPECT_GT(c.lines[0].baseline, c.lines[0].top);
    EXPECT_LT(c.lines[0].baseline, c.lines[0].top + m.lineHeight);
}

TEST(composer, ColumnTextAndFrameIndex) {
    std::u16string text(kFourLines);
    // Inserted before the final return, so the story grows from 40 to 45 units and needs a fifth
    // line that the columns do not have.
    text.insert(text.size() - 1, u" iiii");
    // The middle column is 1 high and holds no line. It must still report an empty range at 20,
    // where the text passes it by.
    Composition c = compose(input(text, {column(0, 0, 2), {0, 0, 100, 1}, column(0, 100, 2)}));
    ASSERT_EQ(c.columns.size(), 3U);
    EXPECT_EQ(c.columns[0].textStart, 0);
    EXPECT_EQ(c.columns[0].textSpan, 20);
    EXPECT_EQ(c.columns[1].textStart, 20);
    EXPECT_EQ(c.columns[1].textSpan, 0);
    EXPECT_EQ(c.columns[2].textStart, 20);
    EXPECT_EQ(c.columns[2].textSpan, 20);
    EXPECT_TRUE(c.overset);
    // Index 19 is the last in the first column, and 20 skips the empty one and belongs to column
    // 2. From 40 on the text is overset, which gives -1.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 0},  {19, 0},  {20, 2},
                                                               {39, 2}, {40, -1}, {44, -1}};
    for (auto [index, columnIndex] : expected) {
        SCOPED_TRACE(index);
        EXPECT_EQ(c.columnForIndex(index), columnIndex);
    }
    // With no column at all the answer is 0 and not -1, although there is no column 0 to look up.
    EXPECT_EQ(compose(input(u"ab\r", {})).columnForIndex(0), 0);
}

TEST(composer, RestOfParagraphIsLaidOutAgainAtTheNextWidth) {
    const Metrics& m = metrics();
    // Room for thirty characters. After "aaaa bbbb " the remaining 20 units fit on one line here;
    // if the breaks of the first width were kept, there would be two.
    ColumnBox wide{0, 100, 30.5 * m.advance, 100 + 2 * m.lineHeight};
    Composition c = compose(input(u"aaaa bbbb cccc dddd eeee ffff\r", {column(0, 0, 1), wide}));
    EXPECT_EQ(spans(c), (std::vector<Span>{{0, 10, 0}, {10, 30, 1}}));
    EXPECT_FALSE(c.overset);
    // Four words of four letters and three spaces make 19 advances; the return has no width.
    EXPECT_NEAR(c.lines[1].width, 19 * m.advance, 1e-6);

    // To a narrower width, the rest breaks at that width.
    ColumnBox wider{0, 0, 15.5 * m.advance, m.lineHeight};
    Composition narrower =
        compose(input(u"aaaa bbbb cccc dddd eeee ffff\r", {wider, column(0, 200, 3)}));
    // At 15 characters the first line takes three words and their spaces, 0 to 15. The rest breaks
    // at ten: "dddd eeee " ends at 25 and "ffff" with its return at 30.
    EXPECT_EQ(spans(narrower), (std::vector<Span>{{0, 15, 0}, {15, 25, 1}, {25, 30, 1}}));
}

TEST(composer, SurrogatePairsKeepUtf16Indexes) {
    // U+1D400 takes two units; Pango counts it as four bytes.
    const std::u16string word = u"\U0001D400\U0001D400\U0001D400";
    ASSERT_EQ(word.size(), 6U);
    const std::u16string alone = word + u"\r";
    ComposerInput one = input(alone, {{0, 0, 1000, 1000}});
    // Measured and not counted, since the fixed advance need not hold for this character.
    const double wordWidth = compose(one).lines.at(0).width;
    ASSERT_GT(wordWidth, 0);

    const std::u16string text = word + u" " + word + u" " + word + u"\r";
    // At one and a half word widths a line holds one word. A word with its space is 6 + 1 = 7
    // units, so the lines end at 7, 14 and 21. Counted in bytes, the first would end at 13.
    Composition c = compose(input(text, {{0, 0, 1.5 * wordWidth, 1000}}));
    EXPECT_EQ(spans(c), (std::vector<Span>{{0, 7, 0}, {7, 14, 0}, {14, 21, 0}}));
    EXPECT_FALSE(c.overset);
}

TEST(composer, LoneSurrogatesAndNulsCountOneUnit) {
    // Built unit by unit: a lone surrogate cannot be written as a character in a literal, and a
    // NUL would end a string that is read up to its terminator.
    const std::u16string text = {u'a', char16_t(0xD800), u'b', u'\0', u' ', u'c', u'\r', u'd',
                                 u'\r'};
    Composition c = compose(input(text, {{0, 0, 1000, 1000}}));
    EXPECT_EQ(spans(c), (std::vector<Span>{{0, 7, 0}, {7, 9, 0}}));
    // The first line has six units before its return. The lone surrogate and the NUL take one
    // advance each, like the letters and the space.
    EXPECT_NEAR(c.lines[0].width, 6 * metrics().advance, 1e-6);
}

TEST(composer, InlineBoxesSitOnTheBaseline) {
    const Metrics& m = metrics();
    ComposerInput in = input(u"ab\uFFFCcd\r", {{10, 20, 500, 500}});
    // The entry gives index, width and height: a box 20 wide and 40 high in place of the character
    // at index 2.
    in.inlines.push_back({2, 20, 40});
    Composition c = compose(in);
    ASSERT_EQ(c.lines.size(), 1U);
    ASSERT_EQ(c.inlines.size(), 1U);
    const PlacedInline& box = c.inlines[0];
    EXPECT_EQ(box.index, 2);
    EXPECT_EQ(box.line, 0);
    EXPECT_NEAR(box.left, 10 + 2 * m.advance, 1e-6);
    // The bottom edge of the box sits on the baseline, so its top is one box height above.
    EXPECT_DOUBLE_EQ(box.top, c.lines[0].baseline - 40);
    // The line grows to hold the box, which is far taller than the 10 point text.
    EXPECT_GE(c.lines[0].height, 40);
    EXPECT_NEAR(c.lines[0].width, 4 * m.advance + 20, 1e-6);

    // An inline entry whose character is no anchor is ignored.
    ComposerInput stray = input(u"abcd\r", {{0, 0, 500, 500}});
    stray.inlines.push_back({2, 20, 40});
    EXPECT_TRUE(compose(stray).inlines.empty());
}

TEST(composer, TallInlineBoxPushesItsLineOut) {
    ComposerInput in = input(u"a\uFFFC\r", {column(0, 0, 3)});
    // The box is five lines high in a column of three. The line is not split, so the "a" before
    // the box is left out with it.
    in.inlines.push_back({1, 10, 5 * metrics().lineHeight});
    Composition c = compose(in);
    EXPECT_TRUE(c.overset);
    EXPECT_TRUE(c.lines.empty());
}

TEST(composer, ParagraphAttributes) {
    const Metrics& m = metrics();
    struct Row {
        const char* label;
        ParaAttrs para;
        double width;
        double firstLeft;
        double secondLeft;
    };
    ParaAttrs right;
    right.alignment = Alignment::kRight;
    ParaAttrs center;
    center.alignment = Alignment::kCenter;
    ParaAttrs indented;
    indented.leftIndent = 10;
    indented.firstLineIndent = 2 * m.advance;
    const double width = 16.5 * m.advance;
    // At 16.5 advances the first line holds three words, 14 characters, and the second two words,
    // 9 characters. Alignment leaves out the trailing space: right-aligned, the first line starts
    // at the width less 14 advances, not 15. The first-line indent adds to the left indent. The
    // last row's box is wider by both, so that its lines break at the same words.
    const std::vector<Row> rows = {
        {"left", {}, width, 0, 0},
        {"right", right, width, width - 14 * m.advance, width - 9 * m.advance},
        {"center", center, width, (width - 14 * m.advance) / 2, (width - 9 * m.advance) / 2},
        {"indents", indented, width + 10 + 2 * m.advance, 10 + 2 * m.advance, 10},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // "aaaa bbbb cccc" fills the first line; "dddd eeee" goes to the second.
        ComposerInput in = input(u"aaaa bbbb cccc dddd eeee\r", {{0, 0, row.width, 1000}});
        // The paragraph run is start and length: 24 characters and the return.
        in.paraRuns.push_back({0, 25, row.para});
        Composition c = compose(in);
        ASSERT_EQ(c.lines.size(), 2U);
        EXPECT_NEAR(c.lines[0].left, row.firstLeft, 1e-3);
        EXPECT_NEAR(c.lines[1].left, row.secondLeft, 1e-3);
    }
}

TEST(composer, SpaceBeforeAndAfter) {
    const Metrics& m = metrics();
    ParaAttrs spaced;
    spaced.spaceBefore = 5;
    spaced.spaceAfter = 7;
    ComposerInput in = input(u"a\rb\r", {{0, 0, 100, 1000}, {200, 0, 300, 1000}});
    in.paraRuns.push_back({0, 4, spaced});
    Composition c = compose(in);
    ASSERT_EQ(c.lines.size(), 2U);
    EXPECT_DOUBLE_EQ(c.lines[0].top, 0); // no space before at the top of a column
    // The space after one paragraph and the space before the next add up, 7 + 5; the larger does
    // not replace the smaller.
    EXPECT_DOUBLE_EQ(c.lines[1].top, m.lineHeight + 7 + 5);

    // Space that does not fit moves the paragraph on, where it starts at the column's top.
    in.columns = {{0, 0, 100, 2 * m.lineHeight + 11}, {200, 50, 300, 1000}};
    // Two lines and the 12 of space between them need 12 more than two line heights, and the first
    // column has 11. The second line alone would fit, so it is the space that sends it on.
    c = compose(in);
    ASSERT_EQ(c.lines.size(), 2U);
    EXPECT_EQ(c.lines[1].column, 1);
    EXPECT_DOUBLE_EQ(c.lines[1].top, 50);
}

TEST(composer, LeadingSetsTheLineHeight) {
    CharAttrs led = mono();
    led.leading = 15;
    // Three lines at a leading of 15 need exactly 45. That height must be enough, and a hundredth
    // less must push the third line out.
    for (double height : {45.0, 44.99}) {
        SCOPED_TRACE(height);
        Composition c = compose(input(u"aaaa bbbb cccc dddd eeee ffff\r",
                                      {{0, 0, 10.5 * metrics().advance, height}}, led));
        EXPECT_EQ(c.overset, height < 45);
        EXPECT_DOUBLE_EQ(c.lines.at(0).height, 15);
    }
    // An empty paragraph takes its return's leading too.
    Composition empty = compose(input(u"\r\r", {{0, 0, 100, 100}}, led));
    EXPECT_DOUBLE_EQ(empty.lines.at(0).height, 15);
}

TEST(composer, CharacterRunsChangeFontPerRange) {
    ComposerInput in;
    const std::u16string text = u"aabb\r";
    in.text = text;
    in.charRuns = {{2, 3, mono(20)}, {0, 2, mono(10)}}; // out of order on purpose
    in.columns = {{0, 0, 1000, 1000}};
    Composition c = compose(in);
    ASSERT_EQ(c.lines.size(), 1U);
    // Two characters at size 10 and two at size 20, which are twice as wide: 2 + 4 advances of the
    // measured font. Had the runs been applied in list order and not by their start, the sum would
    // show it.
    EXPECT_NEAR(c.lines[0].width, 2 * metrics().advance + 4 * metrics().advance, 1e-3);
    // The largest font on the line sets the height, so it comes to about twice that of size 10.
    EXPECT_GT(c.lines[0].height, 1.9 * metrics().lineHeight);
}

TEST(composer, VerticalJustification) {
    const double lh = metrics().lineHeight;
    struct Row {
        const char* label;
        VerticalAlign align;
        double firstTop;
        double secondTop;
    };
    // The room left over is 100 less two lines. Centring puts half of it above the text, bottom
    // alignment all of it, and justifying puts it between the two lines.
    const std::vector<Row> rows = {
        {"top", VerticalAlign::kTop, 0, lh},
        {"center", VerticalAlign::kCenter, (100 - 2 * lh) / 2, (100 - 2 * lh) / 2 + lh},
        {"bottom", VerticalAlign::kBottom, 100 - 2 * lh, 100 - lh},
        {"justify", VerticalAlign::kJustify, 0, 100 - lh},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        ColumnBox box{0, 0, 100, 100, row.align};
        ComposerInput in = input(u"a\rb\uFFFC\r", {box});
        // The box is only 4 high, so that it does not raise its line and the expected tops still
        // hold.
        in.inlines.push_back({3, 4, 4});
        Composition c = compose(in);
        ASSERT_EQ(c.lines.size(), 2U);
        EXPECT_NEAR(c.lines[0].top, row.firstTop, 1e-9);
        EXPECT_NEAR(c.lines[1].top, row.secondTop, 1e-9);
        ASSERT_EQ(c.inlines.size(), 1U);
        // An inline box has its own coordinates, so it must be shifted together with its line when
        // the column is justified.
        EXPECT_NEAR(c.inlines[0].top, c.lines[1].baseline - 4, 1e-9);
    }
}

TEST(composer, BadNumbersDoNotBreakComposition) {
    CharAttrs odd = mono(-5);
    odd.leading = std::numeric_limits<double>::quiet_NaN();
    odd.red = 7;
    ComposerInput in = input(u"abc\r", {{0, 0, 1e300, 1e300}}, odd);
    ParaAttrs para;
    para.spaceBefore = std::numeric_limits<double>::infinity();
    para.leftIndent = std::numeric_limits<double>::quiet_NaN();
    in.paraRuns.push_back({0, 4, para});
    // The text must not land in a column whose right edge is not a number; had it been taken as
    // wide enough, nothing would be overset below.
    in.columns.push_back({0, 0, std::numeric_limits<double>::quiet_NaN(), 100});
    Composition c = compose(in);
    EXPECT_TRUE(c.overset); // a NaN indent leaves no width
    EXPECT_TRUE(c.lines.empty());

    // Without the paragraph run, the negative size, the NaN leading and the colour value of 7
    // remain, and a line must still come out.
    in.paraRuns.clear();
    c = compose(in);
    EXPECT_FALSE(c.overset);
    ASSERT_EQ(c.lines.size(), 1U);
}

TEST(composer, DrawsLinesWhereTheyWereComposed) {
    CharAttrs red = mono(20);
    red.red = 1;
    // U+2588 is a full block, so a point inside a character is solid colour and does not depend on
    // the shape of a letter.
    Composition c = compose(input(u"\u2588\u2588\r", {{10, 10, 200, 200}}, red));
    ASSERT_EQ(c.lines.size(), 1U);

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 100, 60);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    drawComposedLine(cr, c.lines[0]);
    // A null context must be accepted without a crash.
    drawComposedLine(nullptr, c.lines[0]);
    // Cairo has to finish pending drawing before the pixel memory is read directly.
    cairo_surface_flush(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    auto pixel = [&](int x, int y) {
        uint32_t value;
        // An RGB24 pixel is a 32-bit value in the machine's byte order with its top 8 bits unused.
        // It is copied out whole and masked, so the test does not depend on byte order.
        std::memcpy(&value, data + y * stride + x * 4, 4);
        return value & 0xFFFFFF;
    };
    const int midY = static_cast<int>((c.lines[0].top + c.lines[0].baseline) / 2);
    EXPECT_EQ(pixel(static_cast<int>(c.lines[0].left + 5), midY), 0xFF0000U);
    // Just beyond the end of the line, and below just left of the column at x = 10, the white
    // background must be untouched.
    EXPECT_EQ(pixel(static_cast<int>(c.lines[0].left + c.lines[0].width + 5), midY), 0xFFFFFFU);
    EXPECT_EQ(pixel(5, midY), 0xFFFFFFU);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST(composer, ComposesTheSameOnAnotherThread) {
    Composition here = compose(input(kFourLines, {column(0, 0, 2), column(80, 0, 2)}));
    Composition there;
    std::thread worker([&there] {
        there = compose(input(kFourLines, {column(0, 0, 2), column(80, 0, 2)}));
    });
    // The worker writes to the composition that is read below, so it has to be joined first.
    worker.join();
    EXPECT_EQ(spans(there), spans(here));
    ASSERT_EQ(there.lines.size(), here.lines.size());
    EXPECT_DOUBLE_EQ(there.lines[3].baseline, here.lines[3].baseline);
}
