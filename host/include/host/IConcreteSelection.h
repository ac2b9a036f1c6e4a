#pragma once

#include "host/IPMUnknown.h"
#include "host/ISelectionTargets.h"

namespace host {

// The host's own component on a concrete selection boss: its targets. A layout selection has a
// layout target and no text target; a text focus the other way round.
class IConcreteSelection : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = 0x7E5801;
    // Null when the selection has no target of that kind; valid while the boss is referenced.
    virtual const ILayoutTarget* QueryLayoutTarget() const = 0;
    virtual const ITextTarget* QueryTextTarget() const = 0;
};

// The class of a layout window's concrete selection boss; plug-ins add their concrete suites
// and selection extensions onto it.
constexpr ClassID kLayoutConcreteSelectionBoss = 0x7E5810;
// The class of the integrator (abstract) selection boss; plug-ins add their abstract suites.
constexpr ClassID kIntegratorSelectionBoss = 0x7E5811;

} // namespace host
