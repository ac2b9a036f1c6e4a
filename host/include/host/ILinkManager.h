#pragma once

#include "host/UIDList.h"

#include <cstdint>
#include <memory>

namespace host {

class IDataBase;

// What a link query selects; the default value selects every link.
struct LinkQuery {
    int32_t iteration = 0x101;
};

// The links of one document, as its root object answers them.
class ILinkManager {
public:
    explicit ILinkManager(IDataBase* db) : db_(db) {}
    // The document's links in creation order, on the document's database.
    void QueryLinks(const LinkQuery& query, UIDList& out) const;

private:
    IDataBase* db_; // not owned; databases live for the whole process
};

// Null for a closed database, one without a document, or while a fault switch withholds it.
std::unique_ptr<ILinkManager> QueryLinkManager(IDataBase* db);

} // namespace host
