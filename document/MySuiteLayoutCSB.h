#pragma once

#include "document/MySuiteCSB.h"
#include "host/Types.h"

namespace qv {

inline constexpr host::ImplementationID kMySuiteLayoutCSBImpl = 0x1598A7;
inline constexpr host::ImplementationID kMySuiteLayoutSelectionExtImpl = 0x1598A8;

// The concrete suite that the host creates on its layout concrete selection.
class MySuiteLayoutCSB : public MySuiteCSB {
public:
    explicit MySuiteLayoutCSB(host::IPMUnknown* boss) : MySuiteCSB(boss) {}
};

} // namespace qv
