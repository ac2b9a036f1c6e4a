#pragma once

#include "document/IMySuite.h"
#include "host/CPMUnknown.h"
#include "host/ISelectionExtension.h"

#include <memory>

namespace qv {

// The concrete suite on one of the host's concrete selections: it answers from that
// selection's layout target (the items) and text target (the focus). It keeps only its boss.
class MySuiteCSB : public host::CPMUnknown<IMySuite> {
public:
    explicit MySuiteCSB(host::IPMUnknown* boss) : host::CPMUnknown<IMySuite>(boss) {}
    ~MySuiteCSB() override = default;

    int getSelectedFrames(host::UIDList& list) override;
    int getSelectedText(TextSelection& selection) override;

    // Concrete-suite hooks, reached through the selection extension; nothing to do here.
    virtual void Startup() {}
    virtual void Shutdown() {}
    virtual void SelectionChanged() {}
    virtual void SelectionAttributeChanged() {}
    virtual void HandleIntegratorSuiteMessage() {}
    // A new empty collection: the suite observes nothing.
    virtual std::unique_ptr<host::ProtocolCollection> CreateObserverProtocolCollection();
    virtual bool IntersectsTarget() const { return false; }
};

} // namespace qv
