#pragma once

#include <cstddef>
#include <string_view>

// Checks on a property list's bytes made before libplist builds its tree: its parsers and its
// free recurse once per level, and its binary reader copies a shared object once per
// reference, so a small hostile file can exhaust the stack or memory.
namespace plat::detail {

// False when XML elements nest deeper than maxDepth. Comments, CDATA, processing instructions,
// the DOCTYPE and quoted attribute values are skipped; a malformed text passes (the parser
// refuses it).
bool xmlPlistWithinDepth(std::string_view bytes, std::size_t maxDepth);

// False when the binary property list's object graph, expanded as libplist expands it, nests
// deeper than maxDepth containers, makes more than maxNodes nodes, holds a cycle or holds a text
// with a U+0000 (on which libplist aborts). A table that cannot be read passes (the parser
// refuses it).
bool binaryPlistWithinBounds(std::string_view bytes, std::size_t maxDepth, std::size_t maxNodes);

} // namespace plat::detail
