#pragma once

#include <optional>
#include <string>

namespace qv::detail {

// The path of the plug-in bundle's resource name.extension, nil when there is none (always in
// the model plug-in, which sets up no bundle).
std::optional<std::string> bundleResourcePath(const std::string& name,
                                              const std::optional<std::string>& extension);

} // namespace qv::detail
