#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using cairo_t = struct _cairo;

// Lays a story's text into a sequence of column boxes with Pango. Indexes are UTF-16 units of
// the story text; coordinates are points on the pasteboard (y grows downwards).
namespace host::detail {

struct CharAttrs {
    std::string family = "DejaVu Sans";
    std::string style; // "Bold", "Italic", "Bold Italic", ...; empty or "Regular" is upright
    double size = 12;
    double leading = 0; // line height in points; 0 = the font's own
    double red = 0, green = 0, blue = 0;
    bool operator==(const CharAttrs&) const = default;
};

enum class Alignment { kLeft, kCenter, kRight, kJustify };

struct ParaAttrs {
    Alignment alignment = Alignment::kLeft;
    double leftIndent = 0;
    double rightIndent = 0;
    double firstLineIndent = 0; // relative to the left indent; negative hangs
    double spaceBefore = 0;     // not applied at the top of a column
    double spaceAfter = 0;
    bool operator==(const ParaAttrs&) const = default;
};

struct CharRun {
    int32_t start = 0;
    int32_t length = 0;
    CharAttrs attrs;
    bool operator==(const CharRun&) const = default;
};

// A paragraph takes the attributes of the run that holds its first character.
struct ParaRun {
    int32_t start = 0;
    int32_t length = 0;
    ParaAttrs attrs;
    bool operator==(const ParaRun&) const = default;
};

// An anchored frame at its U+FFFC: a box sitting on the baseline.
struct InlineBox {
    int32_t index = 0;
    double width = 0;
    double height = 0;
    bool operator==(const InlineBox&) const = default;
};

enum class VerticalAlign { kTop, kCenter, kBottom, kJustify };

struct ColumnBox {
    double left = 0, top = 0, right = 0, bottom = 0;
    VerticalAlign align = VerticalAlign::kTop;
    bool operator==(const ColumnBox&) const = default;
};

struct ComposerInput {
    std::u16string_view text; // the whole story, its final return included
    std::vector<CharRun> charRuns;
    std::vector<ParaRun> paraRuns;
    std::vector<InlineBox> inlines;
    std::vector<ColumnBox> columns; // in frame-list order
};

// The Pango layout a line came from; shared by the lines laid out together.
struct LayoutPiece;

struct ComposedLine {
    int32_t start = 0;
    int32_t end = 0; // exclusive; a paragraph's last line includes its return
    int32_t column = 0;
    double left = 0; // where the line's origin is drawn
    double top = 0;
    double baseline = 0;
    double width = 0;
    double height = 0;
    std::shared_ptr<const LayoutPiece> piece;
    int32_t lineInPiece = 0;
};

struct PlacedInline {
    int32_t index = 0;
    int32_t column = 0;
    int32_t line = 0; // index into the composition's lines
    double left = 0, top = 0, width = 0, height = 0;
};

struct ColumnText {
    int32_t textStart = 0;
    int32_t textSpan = 0; // 0 for a column that took no line
};

struct Composition {
    std::vector<ComposedLine> lines; // in text order
    std::vector<ColumnText> columns; // one per input column
    std::vector<PlacedInline> inlines;
    int32_t placedEnd = 0; // index after the last placed character
    bool overset = false;

    // The column whose lines hold the index: 0 for index 0, -1 for text that was not placed.
    int32_t columnForIndex(int32_t index) const;
};

// Lines go into a column while they fit its remaining height; the rest of a paragraph is laid
// out again at the next column's width; a column in which not one line fits is skipped.
// Overset: some character before the final return was not placed.
Composition compose(const ComposerInput& input);

// Draws one composed line at its position, in its runs' colours.
void drawComposedLine(cairo_t* cr, const ComposedLine& line);

} // namespace host::detail
