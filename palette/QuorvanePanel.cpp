#include "palette/QuorvanePanel.h"

#include "platform/ui/NibClassRegistry.h"

#include <memory>

namespace qv {

bool QuorvanePanel::registerNibClass() {
    return plat::NibClassRegistry::shared().registerWindowClass(
        kClassName, [] { return std::make_shared<QuorvanePanel>(); });
}

void QuorvanePanel::unregisterNibClass() {
    plat::NibClassRegistry::shared().unregisterClass(kClassName);
}

} // namespace qv
