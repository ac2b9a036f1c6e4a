/*
 * Looks up a bundle resource through pathForResource, passing an empty extension when none is
 * given.
 */
#include "foundation/detail/resourceLookup.h"

#include "foundation/strings.h"

namespace qv::detail {

std::optional<std::string> bundleResourcePath(const std::string& name,
                                              const std::optional<std::string>& extension) {
    return pathForResource(name, extension.value_or(""));
}

} // namespace qv::detail
