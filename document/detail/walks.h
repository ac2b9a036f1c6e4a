#pragma once

#include "document/enumCallbacks.h"
#include "host/Types.h"

#include <vector>

namespace host {
class IDataBase;
class ISpread;
} // namespace host

namespace qv::detail {

enum class LayerFilter { kAll, kPrintable };
// The spread's layers 1.. of `layers` (a copy the caller took once), each spread layer's
// children last to first; the spread is looked up again for every layer.
bool walkSpread(host::IDataBase* db, host::UID spreadUID, const std::vector<host::UID>& layers,
                LayerFilter filter, bool openGroups, BoxCallback callback, void* context);
// EnumSpread's walk over the layers of the spread's own document; true for a null spread.
bool walkSpreadOfOwnDocument(host::ISpread* spread, LayerFilter filter, bool openGroups,
                             BoxCallback callback, void* context);
// False for a node that is gone or has no hierarchy.
bool walkChildrenOf(host::IDataBase* db, host::UID node, bool openGroups, BoxCallback callback,
                    void* context);

} // namespace qv::detail
