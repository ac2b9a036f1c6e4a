#pragma once

#include "host/IPMUnknown.h"

#include <memory>
#include <vector>

namespace host {

// The observer protocols a selection extension wants to hear about.
struct ProtocolCollection {
    std::vector<PMIID> protocols;
};

// The host's calls into a plug-in's concrete selection component: at creation (Startup), at
// teardown (Shutdown) and on every change of the selection.
class ISelectionExtension : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = 0x7E5803;
    virtual void Startup() = 0;
    virtual void Shutdown() = 0;
    virtual void SelectionChanged() = 0;
    virtual void SelectionAttributeChanged() = 0;
    virtual void HandleIntegratorSuiteMessage() = 0;
    virtual std::unique_ptr<ProtocolCollection> CreateObserverProtocolCollection() = 0;
};

} // namespace host
