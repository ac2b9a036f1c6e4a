#pragma once

#include <memory>
#include <string_view>

namespace qv {
class MyPDFDictionary;
class MyPDFObj;
} // namespace qv

namespace qv::detail {

// The entry under key of the nearest page-tree ancestor of node that has one (node itself not
// looked at); nothing when none has. A parent cycle ends the search.
std::shared_ptr<MyPDFObj> inheritedEntry(const MyPDFDictionary& node, std::string_view key);

} // namespace qv::detail
