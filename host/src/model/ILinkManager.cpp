/*
 * Creates a link manager only for a valid database that has a document, and answers a query with
 * the links that document lists.
 */
#include "host/ILinkManager.h"

#include "faults.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"

namespace host {

void ILinkManager::QueryLinks(const LinkQuery&, UIDList& out) const {
    // Reset first, so a caller's old entries do not survive the early return.
    out = UIDList(db_);
    const IDocument* doc = db_ == nullptr || !db_->IsValid() ? nullptr : db_->document();
    if (doc == nullptr) {
        return;
    }
    for (UID link : doc->links()) {
        out.Append(link);
    }
}

std::unique_ptr<ILinkManager> QueryLinkManager(IDataBase* db) {
    if (db == nullptr || !db->IsValid() || db->document() == nullptr ||
        testing::faults().noLinkManager) {
        return nullptr;
    }
    return std::make_unique<ILinkManager>(db);
}

} // namespace host
