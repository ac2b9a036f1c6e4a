#include "pdf/detail/inheritedEntry.h"

#include "pdf/MyPDFDictionary.h"

#include <unordered_set>

namespace qv::detail {

std::shared_ptr<MyPDFObj> inheritedEntry(const MyPDFDictionary& node, std::string_view key) {
    // A set, not a list: a hostile file can chain a million Parent links, and a list searched
    // at every step would take hours.
    std::unordered_set<const MyPDFDictionary*> seen{&node};
    for (auto ancestor = node.parent(); ancestor; ancestor = ancestor->parent()) {
        if (!seen.insert(ancestor.get()).second) {
            return nullptr;
        }
        if (auto found = ancestor->objectForKeyedSubscript(key)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace qv::detail
