/*
 * Supplies a do-nothing default, so read-only sources need not override it.
 */
#include "platform/ui/TableDataSource.h"

namespace plat {

void TableDataSource::setObjectValue(TableView&, const TableColumn&, long, const std::string&) {}

} // namespace plat
