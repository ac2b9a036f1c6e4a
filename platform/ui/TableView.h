#pragma once

#include "platform/ui/Control.h"
#include "platform/ui/TableColumn.h"
#include "platform/ui/TableDataSource.h"
#include "platform/ui/TableViewDelegate.h"
#include "platform/ui/keyEvents.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace plat {

// Rows from a data source in columns; single or multiple selection; an action on a click and a
// double action on a double click, with the clicked row known while either runs.
class TableView : public Control {
public:
    std::string kindName() const override { return "tableView"; }

    std::vector<TableColumn>& tableColumns() { return columns_; }
    const std::vector<TableColumn>& tableColumns() const { return columns_; }
    void addTableColumn(TableColumn column) { columns_.push_back(std::move(column)); }
    TableColumn* tableColumnWithIdentifier(std::string_view identifier);

    TableDataSource* dataSource() const { return dataSource_.get(); }
    void setDataSource(TableDataSource* source);
    TableViewDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(TableViewDelegate* delegate) { delegate_ = delegate; }
    const std::string& doubleAction() const { return doubleAction_; }
    void setDoubleAction(std::string action) { doubleAction_ = std::move(action); }
    bool allowsMultipleSelection() const { return multiple_; }
    void setAllowsMultipleSelection(bool allows) { multiple_ = allows; }

    // The row count as the data source gave it at the last reload (asked once, lazily, before).
    long numberOfRows();
    // Asks the data source again; selected rows beyond the new count are dropped.
    void reloadData();
    // The cell text of the data source; empty outside the rows or columns.
    std::string cellText(long column, long row);

    // The last selected row, -1 for none.
    long selectedRow() const;
    const std::set<long>& selectedRowIndexes() const { return selected_; }
    long numberOfSelectedRows() const { return static_cast<long>(selected_.size()); }
    bool isRowSelected(long row) const { return selected_.count(row) != 0; }
    // Rows outside the table are left out; without multiple selection only the last row of the
    // set is kept. The delegate hears of a change.
    void selectRowIndexes(const std::set<long>& rows, bool extend);
    void deselectAll();
    // -1 except while a click's action or double action runs.
    long clickedRow() const { return clickedRow_; }
    long clickedColumn() const { return clickedColumn_; }

    // A person's click on a row (Command extends a multiple selection, Shift takes the range
    // from the last selected row): the selection changes as the delegate allows, then the
    // action is sent. A row of -1 is a click on empty space. False when disabled or hidden.
    bool clickRow(long row, ModifierFlags modifiers = ModifierFlags::kNone, long column = 0);
    // A click on the row followed by the double action.
    bool doubleClickRow(long row, long column = 0);

    std::string valueDescription() const override;

private:
    void changeSelection(std::set<long> rows);

    std::vector<TableColumn> columns_;
    ObservedPtr<TableDataSource> dataSource_;
    ObservedPtr<TableViewDelegate> delegate_;
    std::string doubleAction_;
    bool multiple_ = false;
    std::optional<long> rowCount_;
    std::set<long> selected_;
    long lastSelected_ = -1;
    long clickedRow_ = -1;
    long clickedColumn_ = -1;
};

} // namespace plat
