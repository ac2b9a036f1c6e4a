#include "host/IWorkspace.h"

#include "host/IDataBase.h"
#include "host/IStrokeType.h"
#include "host/IStyle.h"
#include "host/ISwatch.h"

#include <set>

namespace host {

namespace {

// Depth-first through object-style groups; groups are never nested deeper than the file
// reader allows, and a group never holds itself (the reader checks it). A style met before
// was searched already: groups that share members are walked once, not once per path.
UID findIn(const IDataBase* db, const std::vector<UID>& entries, std::u16string_view name,
           int32_t depth, std::set<UID>& seen) {
    if (depth > 64) {
        return kInvalidUID;
    }
    for (UID uid : entries) {
        const auto* style = db->instantiate<IStyle>(uid);
        if (style == nullptr || !seen.insert(uid).second) {
            continue;
        }
        if (!style->isGroup() && style->GetName().text() == name) {
            return uid;
        }
        if (style->isGroup()) {
            if (UID found = findIn(db, style->members(), name, depth + 1, seen)) {
                return found;
            }
        }
    }
    return kInvalidUID;
}

} // namespace

UID IWorkspace::FindStyleByName(StyleKind kind, std::u16string_view name) const {
    std::set<UID> seen;
    return findIn(GetDataBase(), styles(kind), name, 0, seen);
}

UID IWorkspace::GetStockSwatch(int32_t stock) const {
    for (UID uid : swatches_) {
        const auto* swatch = GetDataBase()->instantiate<ISwatch>(uid);
        if (swatch != nullptr && swatch->GetStockNumber() == stock) {
            return uid;
        }
    }
    return kInvalidUID;
}

UID IWorkspace::FindSwatchByName(std::u16string_view name) const {
    for (UID uid : swatches_) {
        const auto* swatch = GetDataBase()->instantiate<ISwatch>(uid);
        if (swatch != nullptr && swatch->GetName().text() == name) {
            return uid;
        }
    }
    return kInvalidUID;
}

UID IWorkspace::FindStrokeTypeByName(std::u16string_view name) const {
    for (UID uid : strokeTypes_) {
        const auto* type = GetDataBase()->instantiate<IStrokeType>(uid);
        if (type != nullptr && type->GetName().text() == name) {
            return uid;
        }
    }
    return kInvalidUID;
}

} // namespace host
