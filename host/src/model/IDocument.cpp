/*
 * Resolves a document's stored UIDs through its database; pages are gathered spread by spread in
 * spread order, and a spread UID that does not instantiate is skipped.
 */
#include "host/IDocument.h"

#include "host/IDataBase.h"
#include "host/ISpread.h"
#include "host/IWorkspace.h"

namespace host {

std::vector<UID> IDocument::pages() const {
    std::vector<UID> out;
    for (UID spreadUID : spreads_) {
        if (const auto* spread = GetDataBase()->instantiate<ISpread>(spreadUID)) {
            const auto pages = spread->pages();
            out.insert(out.end(), pages.begin(), pages.end());
        }
    }
    return out;
}

IWorkspace* IDocument::workspace() const {
    return GetDataBase()->instantiate<IWorkspace>(workspace_);
}

} // namespace host
