/*
 * Walks the items beneath a hierarchy node or a spread and hands them to a callback, optionally
 * opening groups so that their members are reported instead. The public entries end in the
 * recursive walkChildren, whose false result is passed straight up and ends the whole walk.
 * Callbacks may change the document, so UIDs are copied first and looked up again as the walk goes
 * on.
 */
#include "document/detail/walks.h"

#include "document/MyFrame.h"
#include "document/detail/documentRefs.h"
#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/IDocumentLayer.h"
#include "host/IHierarchy.h"
#include "host/ISpread.h"
#include "host/Object.h"

#include <vector>

using host::IDataBase;
using host::IDocument;
using host::UID;
using host::UIDRef;

namespace qv::detail {

namespace {

// Groups nested deeper than this reach the callback as one item.
constexpr int kMaxGroupDepth = 256;

bool isOpen(const IDataBase* db) {
    return db != nullptr && db->IsValid();
}

// False has two sources: a callback that stops, and a node that cannot be instantiated or has no
// hierarchy. The recursion treats both alike, so either one ends the outer walk.
bool walkChildren(IDataBase* db, UID node, bool openGroups, int depth, BoxCallback callback,
                  void* context) {
    const host::Object* object = isOpen(db) ? db->instantiate(node) : nullptr;
    if (object == nullptr || object->hierarchy() == nullptr) {
        return false;
    }
    const std::vector<UID> children = object->hierarchy()->children();
    // Hierarchy children exist; only a removal since the copy (by a callback) can take one away.
    const uint64_t removals = db->GetRemovalCount();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        // The lookup is made only once the removal count has moved; from then on each remaining
        // child is checked and those that vanished are skipped.
        if (db->GetRemovalCount() != removals && (!isOpen(db) || db->instantiate(*it) == nullptr)) {
            continue;
        }
        // An opened group is not reported itself, so an empty one leads to no call.
        if (openGroups && depth < kMaxGroupDepth && MyFrame(db, *it).isGroup()) {
            if (!walkChildren(db, *it, openGroups, depth + 1, callback, context)) {
                return false;
            }
            continue;
        }
        const UIDRef item(db, *it);
        if (!callback(item, context)) {
            return false;
        }
    }
    return true;
}

} // namespace

// The spread's layers 1.. of `layers`, each spread layer's children last to first.
bool walkSpread(IDataBase* db, UID spreadUID, const std::vector<UID>& layers, LayerFilter filter,
                bool openGroups, BoxCallback callback, void* context) {
    // Starting at 1 leaves out layers[0]: of three layers, indices 1 and 2 are walked.
    for (size_t j = 1; j < layers.size(); ++j) {
        const auto* spread = isOpen(db) ? db->instantiate<host::ISpread>(spreadUID) : nullptr;
        if (spread == nullptr) {
            return true; // gone with an earlier callback
        }
        const auto* layer = db->instantiate<host::IDocumentLayer>(layers[j]);
        if (layer == nullptr) {
            continue;
        }
        if (filter == LayerFilter::kPrintable && !layer->IsPrintable()) {
            continue;
        }
        const UID spreadLayer = spread->GetLayerUID(layers[j], false);
        if (!walkChildren(db, spreadLayer, openGroups, 0, callback, context)) {
            return false;
        }
    }
    return true;
}

bool walkSpreadOfOwnDocument(host::ISpread* spread, LayerFilter filter, bool openGroups,
                             BoxCallback callback, void* context) {
    if (spread == nullptr) {
        return true;
    }
    IDataBase* db = spread->GetDataBase();
    const IDocument* doc = documentOf(db);
    if (doc == nullptr) {
        return true;
    }
    const std::vector<UID> layers = doc->layers();
    return walkSpread(db, spread->GetUID(), layers, filter, openGroups, callback, context);
}

bool walkChildrenOf(IDataBase* db, UID node, bool openGroups, BoxCallback callback, void* context) {
    return walkChildren(db, node, openGroups, 0, callback, context);
}

} // namespace qv::detail
