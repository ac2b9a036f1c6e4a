/*
 * Default answers for delegates: rows may be selected, changes are ignored.
 */
#include "platform/ui/TableViewDelegate.h"

namespace plat {

bool TableViewDelegate::shouldSelectRow(TableView&, long) {
    return true;
}
void TableViewDelegate::selectionDidChange(TableView&) {}

} // namespace plat
