#pragma once

#include "document/IMySuite.h"
#include "host/CPMUnknown.h"
#include "host/Types.h"

namespace qv {

inline constexpr host::ImplementationID kMySuiteASBImpl = 0x1598A5;

// The abstract suite on the host's integrator selection: forwards each call to the concrete
// suites of the current selection, last to first, inside one command sequence context, and
// stops at the first non-zero result. It keeps only its boss.
class MySuiteASB : public host::CPMUnknown<IMySuite> {
public:
    explicit MySuiteASB(host::IPMUnknown* boss) : host::CPMUnknown<IMySuite>(boss) {}

    int getSelectedFrames(host::UIDList& list) override;
    int getSelectedText(TextSelection& selection) override;
};

} // namespace qv
