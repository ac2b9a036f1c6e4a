/*
 * Holds one table column's settings as plain values. The setters only store, so no table is told
 * of a change. TableView finds a column by comparing identifiers, taking the first match, and
 * passes the column to its data source when it needs a cell's text.
 */
#pragma once

#include <string>

namespace plat {

// One column of a table view: identifier, header text, width, and the enabled state of its
// data and header cells.
class TableColumn {
public:
    TableColumn() = default;
    explicit TableColumn(std::string identifier) : identifier_(std::move(identifier)) {}

    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
    const std::string& headerTitle() const { return headerTitle_; }
    void setHeaderTitle(std::string title) { headerTitle_ = std::move(title); }
    double width() const { return width_; }
    void setWidth(double width) { width_ = width; }
    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    bool isDataCellEnabled() const { return dataCellEnabled_; }
    void setDataCellEnabled(bool enabled) { dataCellEnabled_ = enabled; }
    bool isHeaderCellEnabled() const { return headerCellEnabled_; }
    void setHeaderCellEnabled(bool enabled) { headerCellEnabled_ = enabled; }

private:
    std::string identifier_;
    std::string headerTitle_;
    // Until set otherwise, a column is 100 wide and not editable, with both its cells enabled.
    double width_ = 100;
    bool editable_ = false;
    bool dataCellEnabled_ = true;
    bool headerCellEnabled_ = true;
};

} // namespace plat
