#pragma once

#include "host/UIDRef.h"

#include <memory>

namespace host {

// Where an imported snippet's items go: a spread layer of items (on top, at the same spread
// coordinates), or a document, whose active layer on its first spread takes them.
class ISnippetImportTarget {
    struct Key {
        explicit Key() = default;
    };

public:
    ISnippetImportTarget(Key, IDataBase* db, UID spreadLayer)
        : db_(db), spreadLayer_(spreadLayer) {}

    // Null when the reference is neither a spread layer of items nor a document with a layer
    // of items.
    static std::unique_ptr<ISnippetImportTarget> query(const UIDRef& ref);

    IDataBase* GetDataBase() const { return db_; }
    UID GetSpreadLayerUID() const { return spreadLayer_; }

private:
    IDataBase* db_; // not owned; checked for validity before every use
    UID spreadLayer_;
};

} // namespace host
