#include "document/MySuiteASB.h"

#include "host/IIntegratorTarget.h"
#include "host/InterfacePtr.h"
#include "host/SequenceContext.h"

namespace qv {

namespace {

// Calls the concrete suites from the last to the first, each result recorded as the host's
// global error code, until one is not 0; the last result.
template <typename Call>
int forward(const IMySuite& self, Call call) {
    host::InterfacePtr<host::IIntegratorTarget> target(&self, host::IIntegratorTarget::kDefaultIID);
    if (!target) {
        return 0;
    }
    const auto suites = target->concreteSuites<IMySuite>();
    if (suites.empty()) {
        return 0;
    }
    host::SequenceContext sequence;
    int result = 0;
    for (auto suite = suites.rbegin(); suite != suites.rend(); ++suite) {
        sequence.Update();
        result = call(**suite);
        host::SetGlobalErrorCode(result);
        if (result != 0) {
            break;
        }
    }
    return result;
}

} // namespace

int MySuiteASB::getSelectedFrames(host::UIDList& list) {
    return forward(*this, [&](IMySuite& suite) { return suite.getSelectedFrames(list); });
}

int MySuiteASB::getSelectedText(TextSelection& selection) {
    return forward(*this, [&](IMySuite& suite) { return suite.getSelectedText(selection); });
}

} // namespace qv
