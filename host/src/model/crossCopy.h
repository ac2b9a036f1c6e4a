#pragma once

#include "host/UIDList.h"

// Copies page items from one document into another: the items with everything below them, the
// stories their text frames show (whole, inlines and all), placed content with its links and
// every label, under fresh UIDs of the target. Swatches, character and paragraph styles are
// matched by name in the target (and copied there when it has none of that name); stroke types
// and object styles by name, else none.
namespace host::detail {

// The copies, in the order of `items`, appended to the target spread layer at the same spread
// coordinates; an empty list when an item is no page item or nothing could be made (the target
// is then as it was, but for workspace entries already copied).
UIDList copyItemsToDatabase(const UIDList& items, IDataBase* target, UID targetLayer);

} // namespace host::detail
