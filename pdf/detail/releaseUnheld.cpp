#include "pdf/detail/releaseUnheld.h"

#include "pdf/MyPDFObj.h"

#include <cstddef>
#include <unordered_map>

namespace qv::detail {

// Trial deletion: count the references each reached container gets from inside the reached
// set and the list; a container with more owners than that is held from outside. Everything
// such a container reaches survives; the rest is garbage, whatever cycles it forms.
void releaseUnheld(std::vector<std::shared_ptr<MyPDFObj>> dropping) noexcept {
    try {
        // The reached containers, held once each here; also the work list of the walk.
        std::vector<std::shared_ptr<MyPDFObj>> reached;
        std::unordered_map<const MyPDFObj*, std::size_t> indexOf;
        // Per container: references from the reached containers, the list and reached.
        std::vector<long> inside;
        // The edges between reached containers, those of container i at
        // edges[firstEdge[i]] .. edges[firstEdge[i + 1]].
        std::vector<std::size_t> firstEdge;
        std::vector<std::size_t> edges;
        // A document's teardown lists nearly every container it reaches: room for them at
        // once, not rehash after rehash.
        reached.reserve(dropping.size());
        indexOf.reserve(dropping.size());
        inside.reserve(dropping.size());
        firstEdge.reserve(dropping.size() + 1);
        const auto indexFor = [&](const std::shared_ptr<MyPDFObj>& container) {
            const auto [it, added] = indexOf.try_emplace(container.get(), reached.size());
            if (added) {
                reached.push_back(container);
                inside.push_back(1); // reached's own copy
            }
            return it->second;
        };
        for (const auto& object : dropping) {
            if (object && object->isContainer()) {
                ++inside[indexFor(object)];
            }
        }
        for (std::size_t i = 0; i < reached.size(); ++i) {
            firstEdge.push_back(edges.size());
            // Every strong reference the container holds (its parent link is weak). A snapshot:
            // its copies are gone before any use count is read.
            const std::vector<std::shared_ptr<MyPDFObj>> children = reached[i]->childObjects();
            for (const auto& child : children) {
                if (child && child->isContainer()) {
                    const std::size_t j = indexFor(child);
                    ++inside[j];
                    edges.push_back(j);
                }
            }
        }
        firstEdge.push_back(edges.size());

        std::vector<bool> kept(reached.size(), false);
        std::vector<std::size_t> stack;
        for (std::size_t i = 0; i < reached.size(); ++i) {
            if (reached[i].use_count() > inside[i]) {
                kept[i] = true;
                stack.push_back(i);
            }
        }
        while (!stack.empty()) {
            const std::size_t i = stack.back();
            stack.pop_back();
            for (std::size_t e = firstEdge[i]; e < firstEdge[i + 1]; ++e) {
                if (!kept[edges[e]]) {
                    kept[edges[e]] = true;
                    stack.push_back(edges[e]);
                }
            }
        }
        // Emptied while reached still holds every container, so nothing is destroyed in the
        // middle of the pass and no chain is destroyed recursively when reached goes.
        for (std::size_t i = 0; i < reached.size(); ++i) {
            if (!kept[i]) {
                reached[i]->releaseChildren();
            }
        }
    } catch (...) {
        // Out of memory while counting: the references still go, only cycles stay.
    }
}

} // namespace qv::detail
