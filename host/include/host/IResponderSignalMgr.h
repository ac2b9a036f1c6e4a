#pragma once

#include "host/IPMUnknown.h"
#include "host/InterfacePtr.h"

namespace host {

namespace kIID {
constexpr PMIID kResponderSignalMgr = 0x16A;
} // namespace kIID

namespace kClass {
// The responder-signal manager's boss; it also carries the export-signal data (IID 0x16313).
constexpr ClassID kResponderSignalMgr = 0x1630F;
} // namespace kClass

// Sends a signal (a service ID such as kService::kBeforeExportSignal) with the data on its own
// boss to the signal's responders. Every signal is recorded for tests (host/testing/hostState.h).
class IResponderSignalMgr : public IPMUnknown {
public:
    static constexpr PMIID kDefaultIID = kIID::kResponderSignalMgr;

    virtual void SignalResponder(ServiceID service) = 0;
};

// A new object of the class through the host's object model: a counted reference to its
// IPMUnknown, null for a class the host cannot make (or a fault switch withholds). The host
// makes kClass::kResponderSignalMgr.
InterfacePtr<IPMUnknown> CreateObject(ClassID classID);

} // namespace host
