/*
 * Breaks a story's text into lines with Pango and distributes them over a chain of columns.
 * compose() runs a Composer, which takes the text paragraph by paragraph, lays each one out at the
 * column's width and places its lines downwards until one no longer fits, then goes on in the next
 * column. Placed lines share ownership of their Pango layout, so drawComposedLine() can paint them
 * later without laying out again. Positions are in points, Pango's own values in 1/1024 pt, and
 * text indexes count UTF-16 units while Pango counts UTF-8 bytes.
 */
#include "text/composer.h"

#include "platform/core/utf.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace host::detail {

namespace {

constexpr char16_t kReturn = u'\r';
constexpr char16_t kAnchor = u'\uFFFC';
constexpr char32_t kReplacement = U'\uFFFD';
// Tolerance of the fit test: Pango heights are multiples of 1/1024 pt, sums of them are not exact.
constexpr double kFitTolerance = 1e-6;
// Extents beyond this are clamped before they become Pango units (32-bit, 1/1024 pt).
constexpr double kMaxExtent = 1e6;
// Sizes from a document are clamped to what a composer can sensibly lay out.
constexpr double kMinFontSize = 0.1;
constexpr double kMaxFontSize = 1296;
constexpr double kDefaultFontSize = 12;

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct FontDescriptionFree {
    void operator()(PangoFontDescription* desc) const { pango_font_description_free(desc); }
};
struct AttrListUnref {
    void operator()(PangoAttrList* list) const { pango_attr_list_unref(list); }
};
using FontDescription = std::unique_ptr<PangoFontDescription, FontDescriptionFree>;

// Non-finite values become 0. The clamp keeps the largest result, 1e6 * 1024 = 1.024e9, inside a
// 32-bit int; 12 pt gives 12288.
int toPango(double points) {
    if (!std::isfinite(points)) {
        return 0;
    }
    return static_cast<int>(std::lround(std::clamp(points, -kMaxExtent, kMaxExtent) * PANGO_SCALE));
}

double fromPango(int units) {
    return static_cast<double>(units) / PANGO_SCALE;
}

// One font map and context per thread: Pango's font maps are not thread-safe and the export
// composes on a thread of its own. The thread's own map is released when the thread ends.
// Metrics are unhinted so that what is measured is what the PDF shows.
PangoContext* threadContext() {
    struct ThreadFonts {
        // Declared before the context that is made from it, so it is created first and released
        // last.
        std::unique_ptr<PangoFontMap, GObjectUnref> fontMap{pango_cairo_font_map_new()};
        std::unique_ptr<PangoContext, GObjectUnref> context{
            pango_font_map_create_context(fontMap.get())};
        ThreadFonts() {
            pango_cairo_context_set_resolution(context.get(), 72);
            cairo_font_options_t* options = cairo_font_options_create();
            cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
            cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
            pango_cairo_context_set_font_options(context.get(), options);
            cairo_font_options_destroy(options);
            // Rounded positions would snap glyphs to whole units and undo the effect of unhinted
            // metrics.
            pango_context_set_round_glyph_positions(context.get(), FALSE);
        }
    };
    // The returned pointer is borrowed: this object keeps its reference, and pango_layout_new()
    // takes another for each layout.
    thread_local ThreadFonts fonts;
    return fonts.context.get();
}

std::string lowered(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) {
        // tolower() needs an unsigned char value; a plain char may be negative for bytes above
        // 127.
        return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    });
    return out;
}

FontDescription fontFor(const CharAttrs& attrs) {
    FontDescription desc(pango_font_description_new());
    pango_font_description_set_family(desc.get(), attrs.family.c_str());
    const std::string style = lowered(attrs.style);
    auto has = [&style](const char* word) { return style.find(word) != std::string::npos; };
    // Words match anywhere in the style name, so order matters: "semibold" contains "bold" and has
    // to be tested first. Weight, slant and width are set independently: "Bold Italic" sets two of
    // them, "Regular" none.
    if (has("black") || has("heavy")) {
        pango_font_description_set_weight(desc.get(), PANGO_WEIGHT_HEAVY);
    } else if (has("semibold") || has("demibold")) {
        pango_font_description_set_weight(desc.get(), PANGO_WEIGHT_SEMIBOLD);
    } else if (has("bold")) {
        pango_font_description_set_weight(desc.get(), PANGO_WEIGHT_BOLD);
    } else if (has("medium")) {
        pango_font_description_set_weight(desc.get(), PANGO_WEIGHT_MEDIUM);
    } else if (has("light")) {
        pango_font_description_set_weight(desc.get(), PANGO_WEIGHT_LIGHT);
    }
    if (has("italic")) {
        pango_font_description_set_style(desc.get(), PANGO_STYLE_ITALIC);
    } else if (has("oblique")) {
        pango_font_description_set_style(desc.get(), PANGO_STYLE_OBLIQUE);
    }
    if (has("condensed")) {
        pango_font_description_set_stretch(desc.get(), PANGO_STRETCH_CONDENSED);
    }
    // A size that is not a positive finite number becomes 12; others are clamped, so 0.05 gives
    // 0.1 and 2000 gives 1296.
    const double size = std::isfinite(attrs.size) && attrs.size > 0
                            ? std::clamp(attrs.size, kMinFontSize, kMaxFontSize)
                            : kDefaultFontSize;
    pango_font_description_set_absolute_size(desc.get(), size * PANGO_SCALE);
    return desc;
}

guint16 colourChannel(double value) {
    // Maps 0..1 to a 16-bit channel: 0.5 gives 32767.5, rounded to 32768. NaN and infinities give
    // 0.
    const double unit = std::isfinite(value) ? std::clamp(value, 0.0, 1.0) : 0.0;
    return static_cast<guint16>(std::lround(unit * 65535));
}

// Offsets are bytes of the UTF-8 text, end exclusive. The list takes ownership of the attribute.
void insertAttr(PangoAttrList* list, PangoAttribute* attr, guint start, guint end) {
    attr->start_index = start;
    attr->end_index = end;
    pango_attr_list_insert(list, attr);
}

void insertCharAttrs(PangoAttrList* list, const CharAttrs& attrs, guint start, guint end) {
    FontDescription desc = fontFor(attrs);
    insertAttr(list, pango_attr_font_desc_new(desc.get()), start, end);
    insertAttr(list,
               pango_attr_foreground_new(colourChannel(attrs.red), colourChannel(attrs.green),
                                         colourChannel(attrs.blue)),
               start, end);
    if (std::isfinite(attrs.leading) && attrs.leading > 0) {
        insertAttr(list, pango_attr_line_height_new_absolute(toPango(attrs.leading)), start, end);
    }
}

// Returns pointers into the caller's vector, which must outlive them. The stable sort keeps input
// order among equal starts, so runAt() meets the later one first.
template <typename Run>
std::vector<const Run*> sortedRuns(const std::vector<Run>& runs) {
    std::vector<const Run*> sorted;
    sorted.reserve(runs.size());
    for (const Run& run : runs) {
        if (run.length > 0) {
            sorted.push_back(&run);
        }
    }
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Run* a, const Run* b) { return a->start < b->start; });
    return sorted;
}

// The last run starting at or before the index that still covers it; null when none does.
template <typename Run>
const Run* runAt(const std::vector<const Run*>& runs, int32_t index) {
    auto after = std::upper_bound(runs.begin(), runs.end(), index,
                                  [](int32_t i, const Run* run) { return i < run->start; });
    // The nearest start may belong to a run that has already ended while an earlier, longer one
    // still covers the index. With {0,10} and {2,3}, index 6 passes over the second and gives the
    // first.
    while (after != runs.begin()) {
        --after;
        if (index < (*after)->start + (*after)->length) {
            return *after;
        }
    }
    return nullptr;
}

struct LineInfo {
    int32_t startUnit = 0; // relative to the piece
    double x = 0;          // origin relative to the layout's left edge
    double y = 0;          // top relative to the layout
    double width = 0;
    double height = 0;
    double baseline = 0; // relative to the line's top
};

} // namespace

// A Pango layout over the text of one paragraph from some index to its end (return excluded).
struct LayoutPiece {
    std::unique_ptr<PangoLayout, GObjectUnref> layout;
    int32_t from = 0;
    // Compared by Composer::run() to tell whether the layout still suits the next column.
    int width = 0;                   // Pango units
    // For "a" followed by a surrogate pair, 3 units and 5 bytes, this is {0,1,1,5} and byteToUnit
    // is {0,1,1,1,1,3}.
    std::vector<int32_t> unitToByte; // per unit from `from`, plus the end
    std::vector<int32_t> byteToUnit; // per byte, plus the end
    std::vector<LineInfo> lines;
};

namespace {

// Keeps a cursor, made of column_, y_ and the marks of the column's first line and inline, that
// passes through the columns once while lines are appended to out_ in text order. It borrows the
// input, and run() moves the result out, so one object serves one composition.
class Composer {
public:
    explicit Composer(const ComposerInput& input)
        : in_(input), total_(static_cast<int32_t>(input.text.size())),
          charRuns_(sortedRuns(input.charRuns)), paraRuns_(sortedRuns(input.paraRuns)) {
        inlines_.reserve(input.inlines.size());
        for (const InlineBox& box : input.inlines) {
            inlines_.push_back(&box);
        }
        std::stable_sort(
            inlines_.begin(), inlines_.end(),
            [](const InlineBox* a, const InlineBox* b) { return a->index < b->index; });
    }

    Composition run();

private:
    const CharAttrs& charAttrsAt(int32_t index) const {
        const CharRun* run = runAt(charRuns_, index);
        return run ? run->attrs : defaultChar_;
    }
    const ParaAttrs& paraAttrsAt(int32_t index) const {
        const ParaRun* run = runAt(paraRuns_, index);
        return run ? run->attrs : defaultPara_;
    }
    // The inline box anchored at an index, if its anchor character is there.
    const InlineBox* inlineAt(int32_t index) const;

    std::shared_ptr<LayoutPiece> layOut(int32_t from, int32_t paraEnd, const ParaAttrs& para,
                                        int width, bool firstLine) const;
    void enterColumn(size_t column);
    void leaveColumn();
    void placeLine(const std::shared_ptr<LayoutPiece>& piece, size_t lineIndex, double top,
                   double layoutLeft, int32_t end);
    void fillColumnTexts();

    const ComposerInput& in_;
    const int32_t total_;
    const std::vector<const CharRun*> charRuns_;
    const std::vector<const ParaRun*> paraRuns_;
    std::vector<const InlineBox*> inlines_;
    // Members and not temporaries, because charAttrsAt() and paraAttrsAt() return references to
    // them.
    const CharAttrs defaultChar_;
    const ParaAttrs defaultPara_;

    Composition out_;
    size_t column_ = 0;
    double y_ = 0;
    // Position in out_.lines where the current column begins; columnFirstInline_ does the same for
    // out_.inlines.
    size_t columnFirstLine_ = 0;
    size_t columnFirstInline_ = 0;
};

const InlineBox* Composer::inlineAt(int32_t index) const {
    auto it = std::lower_bound(inlines_.begin(), inlines_.end(), index,
                               [](const InlineBox* box, int32_t i) { return box->index < i; });
    // When several boxes share an index, the first in input order is found; callers compare the
    // result with their own box and so skip the others.
    if (it == inlines_.end() || (*it)->index != index) {
        return nullptr;
    }
    return in_.text[static_cast<size_t>(index)] == kAnchor ? *it : nullptr;
}

// Converts the units to UTF-8, expresses styles and inline boxes as attributes over byte ranges,
// lets Pango break the lines, then copies each line's geometry out in points. paraEnd is the index
// of the return, or the end of the text, and may equal from.
std::shared_ptr<LayoutPiece> Composer::layOut(int32_t from, int32_t paraEnd, const ParaAttrs& para,
                                              int width, bool firstLine) const {
    auto piece = std::make_shared<LayoutPiece>();
    piece->from = from;
    piece->width = width;

    // Pango takes UTF-8: keep the index maps both ways. A lone surrogate or a NUL becomes
    // U+FFFD, one unit still.
    std::string utf8;
    const auto units = static_cast<size_t>(paraEnd - from);
    piece->unitToByte.assign(units + 1, 0);
    for (size_t i = 0; i < units;) {
        const auto byteStart = static_cast<int32_t>(utf8.size());
        piece->unitToByte[i] = byteStart;
        const char16_t c = in_.text[static_cast<size_t>(from) + i];
        char32_t code = c;
        size_t taken = 1;
        // A high surrogate counts as a pair only with its low partner inside the piece: U+D83D
        // U+DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Both units then map to the same
        // byte.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < units) {
            const char16_t low = in_.text[static_cast<size_t>(from) + i + 1];
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
                       (static_cast<char32_t>(low) - 0xDC00);
                taken = 2;
                piece->unitToByte[i + 1] = byteStart;
            }
        }
        if (taken == 1 && ((c >= 0xD800 && c <= 0xDFFF) || c == 0)) {
            code = kReplacement;
        }
        plat::appendUtf8(utf8, code);
        // resize() fills just the bytes added for this character, so each of them leads back to
        // its first unit.
        piece->byteToUnit.resize(utf8.size(), static_cast<int32_t>(i));
        i += taken;
    }
    piece->unitToByte[units] = static_cast<int32_t>(utf8.size());
    piece->byteToUnit.push_back(static_cast<int32_t>(units));

    auto byteOf = [&](int32_t index) {
        return static_cast<guint>(piece->unitToByte[static_cast<size_t>(index - from)]);
    };
    std::unique_ptr<PangoAttrList, AttrListUnref> attrs(pango_attr_list_new());
    // An empty paragraph still takes the height of its return's attributes.
    const CharAttrs& base = charAttrsAt(from < paraEnd ? from : paraEnd);
    // There are no bytes to span, so the attributes run from 0 to whatever the end of the text is.
    if (from == paraEnd) {
        insertCharAttrs(attrs.get(), base, 0, PANGO_ATTR_INDEX_TO_TEXT_END);
    }
    // One step covers the rest of a run, or the gap up to the next run with default attributes.
    // Either end lies beyond i, so the loop advances.
    for (int32_t i = from; i < paraEnd;) {
        const CharRun* run = runAt(charRuns_, i);
        int32_t end = paraEnd;
        if (run) {
            end = std::min(paraEnd, run->start + run->length);
        } else {
            auto next =
                std::upper_bound(charRuns_.begin(), charRuns_.end(), i,
                                 [](int32_t at, const CharRun* r) { return at < r->start; });
            if (next != charRuns_.end()) {
                end = std::min(paraEnd, (*next)->start);
            }
        }
        insertCharAttrs(attrs.get(), run ? run->attrs : defaultChar_, byteOf(i), byteOf(end));
        i = end;
    }
    for (auto it = std::lower_bound(inlines_.begin(), inlines_.end(), from,
                                    [](const InlineBox*b, int32_t i) { return b->index < i; });
         it != inlines_.end() && (*it)->index < paraEnd; ++it) {
        if (inlineAt((*it)->index) != *it) {
            continue;
        }
        const int w = std::max(0, toPango((*it)->width));
        const int h = std::max(0, toPango((*it)->height));
        // The box stands on the baseline: a height of 20 pt gives y = -20480 and height 20480, and
        // the line grows to hold it.
        PangoRectangle box{0, -h, w, h};
        const guint at = byteOf((*it)->index);
        // The anchor character U+FFFC takes three bytes in UTF-8.
        insertAttr(attrs.get(), pango_attr_shape_new(&box, &box), at, at + 3);
    }

    piece->layout.reset(pango_layout_new(threadContext()));
    PangoLayout* layout = piece->layout.get();
    FontDescription baseFont = fontFor(base);
    pango_layout_set_font_description(layout, baseFont.get());
    pango_layout_set_attributes(layout, attrs.get());
    pango_layout_set_text(layout, utf8.data(), static_cast<int>(utf8.size()));
    pango_layout_set_width(layout, width);
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    // A piece that resumes a paragraph midway, after the column width changed, gets no indent.
    if (firstLine) {
        pango_layout_set_indent(layout, toPango(para.firstLineIndent));
    }
    switch (para.alignment) {
    case Alignment::kLeft:
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        break;
    case Alignment::kCenter:
        pango_layout_set_alignment(layout, PANGO_ALIGN_CENTER);
        break;
    case Alignment::kRight:
        pango_layout_set_alignment(layout, PANGO_ALIGN_RIGHT);
        break;
    case Alignment::kJustify:
        // Left alignment serves the paragraph's last line, which Pango does not stretch.
        pango_layout_set_alignment(layout, PANGO_ALIGN_LEFT);
        pango_layout_set_justify(layout, TRUE);
        break;
    }

    PangoLayoutIter* iter = pango_layout_get_iter(layout);
    do {
        PangoRectangle logical;
        pango_layout_iter_get_line_extents(iter, nullptr, &logical);
        PangoLayoutLine* line = pango_layout_iter_get_line_readonly(iter);
        PangoRectangle own;
        // These extents are relative to the line's own origin, while the iterator's include the
        // alignment offset; the difference is where drawing has to begin.
        pango_layout_line_get_extents(line, nullptr, &own);
        LineInfo info;
        info.startUnit = piece->byteToUnit[static_cast<size_t>(line->start_index)];
        info.x = fromPango(logical.x - own.x);
        info.y = fromPango(logical.y);
        info.width = fromPango(logical.width);
        info.height = fromPango(logical.height);
        info.baseline = fromPango(pango_layout_iter_get_baseline(iter) - logical.y);
        piece->lines.push_back(info);
    } while (pango_layout_iter_next_line(iter));
    pango_layout_iter_free(iter);
    return piece;
}

void Composer::enterColumn(size_t column) {
    column_ = column;
    y_ = in_.columns[column].top;
    columnFirstLine_ = out_.lines.size();
    columnFirstInline_ = out_.inlines.size();
}

// Vertical justification moves the column's lines once the column is full or the text ends.
void Composer::leaveColumn() {
    const size_t count = out_.lines.size() - columnFirstLine_;
    if (count == 0) {
        return;
    }
    const ColumnBox& box = in_.columns[column_];
    const ComposedLine& last = out_.lines.back();
    const double room = box.bottom - (last.top + last.height);
    // A full column has nothing to share out; the negated test also turns away NaN.
    if (!(room > 0)) {
        return;
    }
    std::vector<double> shift(count, 0);
    for (size_t k = 0; k < count; ++k) {
        switch (box.align) {
        case VerticalAlign::kTop:
            break;
        case VerticalAlign::kCenter:
            shift[k] = room / 2;
            break;
        case VerticalAlign::kBottom:
            shift[k] = room;
            break;
        case VerticalAlign::kJustify:
            // The first line stays and the last reaches the bottom: three lines with 30 pt of room
            // move by 0, 15 and 30. A single line stays at the top.
            shift[k] =
                count > 1 ? room * static_cast<double>(k) / static_cast<double>(count - 1) : 0;
            break;
        }
    }
    for (size_t k = 0; k < count; ++k) {
        ComposedLine& line = out_.lines[columnFirstLine_ + k];
        line.top += shift[k];
        line.baseline += shift[k];
    }
    // Inlines move with the line they sit on. Line numbers count over the whole composition, hence
    // the subtraction.
    for (size_t k = columnFirstInline_; k < out_.inlines.size(); ++k) {
        PlacedInline& placed = out_.inlines[k];
        placed.top += shift[static_cast<size_t>(placed.line) - columnFirstLine_];
    }
}

void Composer::placeLine(const std::shared_ptr<LayoutPiece>& piece, size_t lineIndex, double top,
                         double layoutLeft, int32_t end) {
    const LineInfo& info = piece->lines[lineIndex];
    ComposedLine line;
    line.start = piece->from + info.startUnit;
    line.end = end;
    line.column = static_cast<int32_t>(column_);
    line.left = layoutLeft + info.x;
    line.top = top;
    line.baseline = top + info.baseline;
    line.width = info.width;
    line.height = info.height;
    line.piece = piece;
    line.lineInPiece = static_cast<int32_t>(lineIndex);
    for (auto it = std::lower_bound(inlines_.begin(), inlines_.end(), line.start,
                                    [](const InlineBox*b, int32_t i) { return b->index < i; });
         it != inlines_.end() && (*it)->index < end; ++it) {
        if (inlineAt((*it)->index) != *it) {
            continue;
        }
        PangoRectangle pos;
        pango_layout_index_to_pos(
            piece->layout.get(), piece->unitToByte[static_cast<size_t>((*it)->index - piece->from)],
            &pos);
        PlacedInline placed;
        placed.index = (*it)->index;
        placed.column = line.column;
        // The line is appended after this loop, so the current size is the index it will get.
        placed.line = static_cast<int32_t>(out_.lines.size());
        placed.left = layoutLeft + fromPango(pos.x);
        // The round trip through Pango units gives the size that layOut() reserved, clamping and
        // rounding included.
        placed.width = std::max(0.0, fromPango(toPango((*it)->width)));
        placed.height = std::max(0.0, fromPango(toPango((*it)->height)));
        placed.top = line.baseline - placed.height;
        out_.inlines.push_back(placed);
    }
    out_.placedEnd = end;
    y_ = top + info.height;
    out_.lines.push_back(std::move(line));
}

void Composer::fillColumnTexts() {
    int32_t running = 0;
    size_t next = 0;
    for (size_t c = 0; c < out_.columns.size(); ++c) {
        ColumnText& text = out_.columns[c];
        // A column without lines keeps the running position and span 0: with lines over 0..20 in
        // the first column and 20..35 in the third, the columns get (0,20), (20,0) and (20,15).
        // Lines are stored in column order, so one pass is enough.
        text.textStart = running;
        while (next < out_.lines.size() && out_.lines[next].column == static_cast<int32_t>(c)) {
            if (text.textSpan == 0) {
                text.textStart = out_.lines[next].start;
            }
            text.textSpan = out_.lines[next].end - text.textStart;
            running = out_.lines[next].end;
            ++next;
        }
    }
}

// The outer loop takes paragraphs, the inner one offers the next line to the current column until
// the paragraph is used up or the columns are. lineStart is the first unit not yet placed and
// lineIndex its line within the piece.
Composition Composer::run() {
    out_.columns.resize(in_.columns.size());
    bool stopped = in_.columns.empty();
    if (!stopped) {
        enterColumn(0);
    }
    for (int32_t paraStart = 0; paraStart < total_ && !stopped;) {
        const auto returnAt = in_.text.find(kReturn, static_cast<size_t>(paraStart));
        const int32_t textEnd =
            returnAt == std::u16string_view::npos ? total_ : static_cast<int32_t>(returnAt);
        const int32_t paraEnd = textEnd < total_ ? textEnd + 1 : textEnd;
        const ParaAttrs& para = paraAttrsAt(paraStart);

        std::shared_ptr<LayoutPiece> piece;
        size_t lineIndex = 0;
        int32_t lineStart = paraStart;
        while (true) {
            const ColumnBox& box = in_.columns[column_];
            const double layoutLeft = box.left + para.leftIndent;
            const int width = toPango(box.right - para.rightIndent - layoutLeft);
            // A column without width or height is passed over. Non-finite insets end up here too,
            // as toPango() turns them into 0.
            if (width > 0 && box.bottom > box.top) {
                // A column of equal width goes on with the lines already broken; another width
                // calls for a new layout from the first unplaced unit.
                if (!piece || piece->width != width) {
                    piece = layOut(lineStart, textEnd, para, width, lineStart == paraStart);
                    lineIndex = 0;
                }
                // Reached after the paragraph's last line was placed. Column and width are
                // unchanged at that point, so the finished piece is still at hand.
                if (lineIndex >= piece->lines.size()) {
                    break;
                }
                const bool atColumnTop = out_.lines.size() == columnFirstLine_;
                // Space before applies to a paragraph's first line, but not at the top of a
                // column.
                const double before =
                    lineStart == paraStart && !atColumnTop && std::isfinite(para.spaceBefore)
                        ? std::max(0.0, para.spaceBefore)
                        : 0.0;
                const double top = y_ + before;
                if (top + piece->lines[lineIndex].height <= box.bottom + kFitTolerance) {
                    const bool lastLine = lineIndex + 1 == piece->lines.size();
                    // A line ends where the next begins; the last one also takes the return, which
                    // the layout does not contain.
                    const int32_t end =
                        lastLine ? paraEnd : piece->from + piece->lines[lineIndex + 1].startUnit;
                    placeLine(piece, lineIndex, top, layoutLeft, end);
                    lineStart = end;
                    ++lineIndex;
                    continue;
                }
            }
            // The same line is tried again in the next column; when no column is left, the rest of
            // the text stays unplaced.
            leaveColumn();
            if (column_ + 1 >= in_.columns.size()) {
                stopped = true;
                break;
            }
            enterColumn(column_ + 1);
        }
        if (std::isfinite(para.spaceAfter)) {
            // Entering another column resets y_, so this space is not carried over.
            y_ += std::max(0.0, para.spaceAfter);
        }
        paraStart = paraEnd;
    }
    // A stopped run has already left its last column. Leaving twice would shift again: centring in
    // 20 pt of room moves lines by 10, then by another 5.
    if (!stopped) {
        leaveColumn();
    }
    fillColumnTexts();
    // The final unit may stay unplaced: for "ab\r\r" with room for one line, placedEnd and total_
    // - 1 are both 3, so the empty last paragraph does not count as overset.
    out_.overset = out_.placedEnd < total_ - 1;
    return std::move(out_);
}

} // namespace

int32_t Composition::columnForIndex(int32_t index) const {
    // Index 0 belongs to column 0 even when nothing was placed; other indexes that no line covers,
    // such as those in overset text, give -1.
    if (index == 0) {
        return 0;
    }
    auto after =
        std::upper_bound(lines.begin(), lines.end(), index,
                         [](int32_t i, const ComposedLine& line) { return i < line.start; });
    if (after == lines.begin()) {
        return -1;
    }
    --after;
    return index < after->end ? after->column : -1;
}

Composition compose(const ComposerInput& input) {
    return Composer(input).run();
}

void drawComposedLine(cairo_t* cr, const ComposedLine& line) {
    if (!cr || !line.piece) {
        return;
    }
    PangoLayoutLine* pangoLine =
        pango_layout_get_line_readonly(line.piece->layout.get(), line.lineInPiece);
    if (!pangoLine) {
        return;
    }
    // Pango draws from the line's origin on its baseline, not from its top left corner.
    cairo_move_to(cr, line.left, line.baseline);
    pango_cairo_show_layout_line(cr, pangoLine);
}

} // namespace host::detail
