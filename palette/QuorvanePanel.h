#pragma once

#include "platform/ui/Panel.h"

namespace qv {

// The palette window, made by the nib "Panel" through its class name. The plug-in registers
// the class at start-up and unregisters it at shut-down: the registry's factory is code of the
// plug-in library, which must not be called once the library is gone.
class QuorvanePanel : public plat::Panel {
public:
    static constexpr const char* kClassName = "QuorvanePanel";

    // False when another class of that name is registered already.
    static bool registerNibClass();
    static void unregisterNibClass();
};

} // namespace qv
