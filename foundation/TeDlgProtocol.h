#pragma once

#include "foundation/ControlProperties.h"

namespace plat {
class Control;
}

namespace qv {

// What the dialog control functions ask of a dialog's controller, which they find as the
// delegate of the control's window.
class TeDlgProtocol {
public:
    virtual ~TeDlgProtocol() = default;

    virtual ControlProperties controlPropertiesForControl(const plat::Control& control) const = 0;
    virtual void setControlPropertiesForControl(const plat::Control& control,
                                                const ControlProperties& properties) = 0;
    // Installs the procedure for the control and makes the controller its target.
    virtual void setControlHandler(plat::Control& control, ControlProcPtr controlProc,
                                   void* userData) = 0;
};

} // namespace qv
