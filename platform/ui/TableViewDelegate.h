#pragma once

#include "platform/ui/Observable.h"

namespace plat {

class TableView;

// Told about a table view's selection.
class TableViewDelegate : public Observable {
public:
    virtual bool shouldSelectRow(TableView& table, long row);
    virtual void selectionDidChange(TableView& table);
};

} // namespace plat
