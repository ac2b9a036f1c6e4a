#include "foundation/detail/resourceLookup.h"

namespace qv::detail {

std::optional<std::string> bundleResourcePath(const std::string& name,
                                              const std::optional<std::string>& extension) {
    // TODO(#3): ask the plug-in bundle (pathForResource) once it exists
    static_cast<void>(name);
    static_cast<void>(extension);
    return std::nullopt;
}

} // namespace qv::detail
