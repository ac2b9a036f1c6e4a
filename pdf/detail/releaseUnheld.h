#pragma once

#include <memory>
#include <vector>

namespace qv {
class MyPDFObj;
} // namespace qv

namespace qv::detail {

// Drops the references in dropping and frees what nothing else holds, reference cycles
// included. Of the containers reachable from the list (page-tree parent links are not
// followed), each one whose every holder is one of those containers or the list itself is
// emptied, which breaks its cycles, and so freed. A container held from anywhere else (another
// document's page tree, a caller's handle) stays as it is, with everything it reaches. Linear in
// the containers reached. The graph must not be used on another thread meanwhile.
void releaseUnheld(std::vector<std::shared_ptr<MyPDFObj>> dropping) noexcept;

} // namespace qv::detail
