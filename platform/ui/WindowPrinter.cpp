/*
 * Turns windows into text by walking their view trees. printScreen joins the text of the windows
 * the application lists; print writes the heading line and hands the content view to
 * printControls. That recursion appends to one string passed by reference, so lines come out in
 * tree order, a control before its subviews. quoted and list escape titles, values, items and
 * rows, so a line feed inside such a text does not split a line.
 */
#include "platform/ui/WindowPrinter.h"

#include "platform/core/geometry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

namespace plat {

namespace {

// Escapes the backslash as well as the quote, so a text holding a backslash and an n stays
// distinct from one holding a line feed.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string list(const std::vector<std::string>& texts) {
    std::string out = "[";
    for (size_t i = 0; i < texts.size(); ++i) {
        out += (i ? ", " : "") + quoted(texts[i]);
    }
    return out + "]";
}

// The rows the table shows: as many as at its last reload, with the data source's texts.
std::vector<std::string> rows(TableView& table) {
    std::vector<std::string> out;
    const long count = table.numberOfRows();
    const long columns = static_cast<long>(table.tableColumns().size());
    for (long row = 0; row < count; ++row) {
        std::string line;
        for (long column = 0; column < columns; ++column) {
            // The separator goes before each column but the first. A table without columns gives
            // an empty text per row, so the row count still shows.
            line += (column ? " | " : "") + table.cellText(column, row);
        }
        out.push_back(std::move(line));
    }
    return out;
}

void printControls(const View& view, std::string& out) {
    for (const auto& v : view.subviews()) {
        if (auto* c = dynamic_cast<Control*>(v.get());
            c != nullptr && (c->tag() != 0 || !c->identifier().empty())) {
            out += "  " + c->kindName() + " ";
            // Tag 7 with identifier mode prints "7 #mode"; tag 0 counts as no tag and prints
            // "#mode" alone.
            out += c->tag() != 0 ? std::to_string(c->tag()) : "#" + c->identifier();
            if (c->tag() != 0 && !c->identifier().empty()) {
                out += " #" + c->identifier();
            }
            out += " value=" + quoted(c->valueDescription());
            out += c->isEnabled() ? " enabled" : " disabled";
            if (c->isHiddenOrHasHiddenAncestor()) {
                out += " hidden";
            }
            if (auto* popup = dynamic_cast<PopUpButton*>(c)) {
                out += " items=" + list(popup->itemTitles());
            }
            if (auto* table = dynamic_cast<TableView*>(c)) {
                out += " rows=" + list(rows(*table));
            }
            out += "\n";
        }
        // Outside the condition, so labelled controls inside an unlabelled view are still found.
        // The indent does not grow with depth.
        printControls(*v, out);
    }
}

} // namespace

std::string WindowPrinter::print(const Window& window) {
    std::string out = window.kindName() + " " + quoted(window.title()) + " origin " +
                      stringFromPoint(window.frame().origin) + "\n";
    if (window.contentView() != nullptr) {
        printControls(*window.contentView(), out);
    }
    return out;
}

std::string WindowPrinter::printScreen() {
    std::string out;
    for (const auto& window : Application::shared().windows()) {
        out += print(*window);
    }
    return out;
}

} // namespace plat
