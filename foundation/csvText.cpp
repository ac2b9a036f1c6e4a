/*
 * Splits one comma-separated line into trimmed fields, and joins rows of cells into text with tabs
 * between cells and line feeds between rows. Rows held in a plat::Value are first turned into
 * strings and then take the same joining path.
 */
#include "foundation/textUtils.h"

#include "platform/core/numberText.h"

namespace qv {

namespace {

std::string memberText(const plat::Value& v) {
    if (const std::string* s = v.asString()) {
        return *s;
    }
    if (v.isInteger()) {
        return plat::formatInteger(*v.asInteger());
    }
    if (v.isReal()) {
        return plat::formatDouble(*v.asReal());
    }
    // Other types become an empty cell, so the cells after them keep their column.
    return {};
}

} // namespace

std::optional<std::vector<std::string>> stringsWithCSVLine(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = text.find(',', start);
        // At the last field comma is npos and substr clamps the count to the end; "a, b," gives
        // "a", "b" and an empty third field.
        parts.push_back(stringByTrimmingWhitespace(text.substr(start, comma - start)));
        if (comma == std::string_view::npos) {
            break;
        }
        start = comma + 1;
    }
    return parts;
}

std::string csvStringWithLines(const std::vector<std::vector<std::string>>& rows) {
    std::string out;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r > 0) {
            out.push_back('\n');
        }
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (c > 0) {
                out.push_back('\t');
            }
            out += rows[r][c];
        }
    }
    return out;
}

std::string csvStringWithLines(const plat::Value& rows) {
    std::vector<std::vector<std::string>> table;
    for (const plat::Value& row : rows.items()) {
        if (!row.isArray()) {
            // One row that is not an array discards the whole table, not just that row.
            return {};
        }
        std::vector<std::string>& line = table.emplace_back();
        for (const plat::Value& member : row.items()) {
            line.push_back(memberText(member));
        }
    }
    return csvStringWithLines(table);
}

} // namespace qv
