#pragma once

#include "datasource/TabDataLimits.h"

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Delimited text: separator detection, the tokenizer and header names. The quoting rules are the
// product's own, not RFC 4180: a quoted cell ends at the first quote that is followed by the
// separator or a line end, and a doubled quote becomes one quote in every cell, quoted or not.
namespace qv {

constexpr char16_t kTab = 9;

// The class-wide separator when it is not 0; otherwise the first TAB, comma, semicolon or "@"
// before the first unit below 9 or a CR (a LF does not stop the search); TAB when there is none.
char16_t detectSeparator(std::string_view text, char16_t classSeparator);

// Receives each line's cells in order; it may move them out.
using DelimitedLineSink = std::function<void(std::vector<std::string>& cells)>;
// Receives each line's cells as views, valid only during the call: no text is built per cell
// unless it held a doubled quote.
using DelimitedViewSink = std::function<void(std::span<const std::string_view> cells)>;

// Splits text into lines of cells. Line ends (CR LF, LF or CR) become CR first, and a final CR
// is added when missing; a CR inside a quoted cell stays in the cell. Cells whose bytes are not
// UTF-8 are empty (textIsUtf8 says the caller has checked the whole text already). A line with
// more cells than the limit raises DataSourceError. Runs in time linear in the text.
void tokenizeDelimitedText(std::string text, char separator, const TabDataLimits& limits,
                           const DelimitedLineSink& sink, bool textIsUtf8 = false);
void tokenizeDelimitedText(std::string text, char separator, const TabDataLimits& limits,
                           const DelimitedViewSink& sink, bool textIsUtf8 = false);
// Appends the next bytes of a text to `bytes`, `wanted` of them or more while the text has that
// many (with fewer, a long line is read again more often); false when the text has no more
// (the bytes appended by that call, if any, end it).
using DelimitedPieceSource = std::function<bool(std::string& bytes, std::size_t wanted)>;
// The same over a UTF-8 text that arrives in pieces, such as a file read a piece at a time:
// lines go to the sink as soon as the bytes decide them, and only the lines not yet decided are
// held. The separator must not be CR or LF (std::invalid_argument).
void tokenizeDelimitedPieces(const DelimitedPieceSource& more, char separator,
                             const TabDataLimits& limits, const DelimitedViewSink& sink);
// The same, collecting the lines.
std::vector<std::vector<std::string>> tokenizeDelimitedText(std::string text, char separator,
                                                            const TabDataLimits& limits = {});

// A header cell as a column name: blanks (U+0020) trimmed at both ends, then every CR and LF
// removed. An empty result names no column.
std::string cleanHeaderName(std::string_view cell);

} // namespace qv
