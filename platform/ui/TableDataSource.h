#pragma once

#include "platform/ui/Observable.h"

#include <string>

namespace plat {

class TableColumn;
class TableView;

// Supplies a table view's rows and cell texts.
class TableDataSource : public Observable {
public:
    virtual long numberOfRows(TableView& table) = 0;
    virtual std::string objectValue(TableView& table, const TableColumn& column, long row) = 0;
    // An edited cell; the default drops the edit.
    virtual void setObjectValue(TableView& table, const TableColumn& column, long row,
                                const std::string& value);
};

} // namespace plat
