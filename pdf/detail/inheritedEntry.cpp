#include "pdf/detail/inheritedEntry.h"

#include "pdf/MyPDFDictionary.h"

#include <algorithm>
#include <vector>

namespace qv::detail {

std::shared_ptr<MyPDFObj> inheritedEntry(const MyPDFDictionary& node, std::string_view key) {
    std::vector<const MyPDFDictionary*> seen{&node};
    for (auto ancestor = node.parent(); ancestor; ancestor = ancestor->parent()) {
        if (std::find(seen.begin(), seen.end(), ancestor.get()) != seen.end()) {
            return nullptr;
        }
        seen.push_back(ancestor.get());
        if (auto found = ancestor->objectForKeyedSubscript(key)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace qv::detail
