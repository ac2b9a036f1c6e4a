/*
 * Runs a table's row count, selection and clicks against a data source and a delegate. The row
 * count is cached until the source is replaced or reloadData() runs, and the row checks use it.
 * Every selection change ends in changeSelection(), which tells the delegate only when the set
 * differs. A click settles the selection before sending the action, and a double click first
 * performs a whole single click.
 */
#include "platform/ui/TableView.h"

#include <algorithm>

namespace plat {

TableColumn* TableView::tableColumnWithIdentifier(std::string_view identifier) {
    for (auto& c : columns_) {
        if (c.identifier() == identifier) {
            return &c;
        }
    }
    return nullptr;
}

void TableView::setDataSource(TableDataSource* source) {
    // Only the cached count is dropped; the selection stays until reloadData() prunes it or it is
    // changed.
    dataSource_ = source;
    rowCount_.reset();
}

long TableView::numberOfRows() {
    if (!rowCount_) {
        TableDataSource* source = dataSource_.get();
        // A negative count becomes 0, and having no source also caches 0.
        rowCount_ = source ? std::max(0L, source->numberOfRows(*this)) : 0;
    }
    return *rowCount_;
}

void TableView::reloadData() {
    rowCount_.reset();
    const long count = numberOfRows();
    std::set<long> kept;
    // With rows {1, 4} selected and a new count of 3, only {1} is kept.
    for (long r : selected_) {
        if (r < count) {
            kept.insert(r);
        }
    }
    if (kept != selected_) {
        changeSelection(std::move(kept));
    }
}

std::string TableView::cellText(long column, long row) {
    TableDataSource* source = dataSource_.get();
    if (source == nullptr || column < 0 || column >= static_cast<long>(columns_.size()) ||
        row < 0 || row >= numberOfRows()) {
        return {};
    }
    return source->objectValue(*this, columns_[static_cast<size_t>(column)], row);
}

long TableView::selectedRow() const {
    if (selected_.empty()) {
        return -1;
    }
    // lastSelected_ can name a row since deselected; the highest selected row then stands in.
    return selected_.count(lastSelected_) != 0 ? lastSelected_ : *selected_.rbegin();
}

void TableView::changeSelection(std::set<long> rows) {
    if (rows == selected_) {
        return;
    }
    // Stored before the call, so the delegate reads the new selection.
    selected_ = std::move(rows);
    if (auto* d = delegate_.get()) {
        d->selectionDidChange(*this);
    }
}

void TableView::selectRowIndexes(const std::set<long>& rows, bool extend) {
    const long count = numberOfRows();
    std::set<long> next = extend ? selected_ : std::set<long>();
    long last = -1;
    for (long r : rows) {
        if (r >= 0 && r < count) {
            next.insert(r);
            last = r;
        }
    }
    // The set is ordered, so last is the highest valid row: {1, 3} leaves 3. With no valid row,
    // the highest one already selected stays.
    if (!multiple_ && next.size() > 1) {
        next = {last >= 0 ? last : *next.rbegin()};
    }
    if (last >= 0) {
        lastSelected_ = last;
    }
    changeSelection(std::move(next));
}

void TableView::deselectAll() {
    changeSelection({});
}

bool TableView::clickRow(long row, ModifierFlags modifiers, long column) {
    if (!isEnabled() || isHiddenOrHasHiddenAncestor() || row >= numberOfRows()) {
        return false;
    }
    // Keeps the table alive if the delegate or action releases it.
    auto self = shared_from_this();
    TableViewDelegate* d = delegate_.get();
    if (row >= 0 && (d == nullptr || d->shouldSelectRow(*this, row))) {
        if (multiple_ && hasModifier(modifiers, ModifierFlags::kCommand)) {
            std::set<long> next = selected_;
            if (!next.erase(row)) {
                next.insert(row);
                lastSelected_ = row;
            }
            changeSelection(std::move(next));
        } else if (multiple_ && hasModifier(modifiers, ModifierFlags::kShift) &&
                   selectedRow() >= 0) {
            // The range is added to the selection: {2} with a Shift-click on 5 gives {2, 3, 4, 5}.
            // Both ends are read before lastSelected_ moves to the clicked row.
            std::set<long> next = selected_;
            const long from = std::min(selectedRow(), row);
            const long to = std::max(selectedRow(), row);
            for (long r = from; r <= to; ++r) {
                next.insert(r);
            }
            lastSelected_ = row;
            changeSelection(std::move(next));
        } else {
            lastSelected_ = row;
            changeSelection({row});
        }
    } else if (row < 0) {
        deselectAll();
    }
    clickedRow_ = row;
    clickedColumn_ = row >= 0 ? column : -1;
    sendAction();
    clickedRow_ = -1;
    clickedColumn_ = -1;
    return true;
}

bool TableView::doubleClickRow(long row, long column) {
    if (!clickRow(row, ModifierFlags::kNone, column)) {
        return false;
    }
    ActionTarget* t = target();
    if (t != nullptr && !doubleAction_.empty()) {
        auto self = shared_from_this();
        // Set again because clickRow() has already cleared both.
        clickedRow_ = row;
        clickedColumn_ = row >= 0 ? column : -1;
        t->performAction(doubleAction_, *this);
        clickedRow_ = -1;
        clickedColumn_ = -1;
    }
    return true;
}

std::string TableView::valueDescription() const {
    std::string text;
    for (long r : selected_) {
        if (!text.empty()) {
            text += ",";
        }
        text += std::to_string(r);
    }
    return text;
}

} // namespace plat
